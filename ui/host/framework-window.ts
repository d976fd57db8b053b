/**
 * The framework's window operations that the page uses directly: finding,
 * focusing and creating the manual's window, and the native window theme.
 * Loaded on demand (the start-up screen never waits for it).
 */
import { invoke } from './framework';

export type WindowTheme = 'light' | 'dark';

export interface WebviewWindowOptions {
  label: string;
  url: string;
  title: string;
  width: number;
  height: number;
  minWidth: number;
  minHeight: number;
  resizable: boolean;
  theme?: WindowTheme;
}

interface WindowInfo {
  label: string;
}

/** The labels of the application's windows. */
export async function windowLabels(): Promise<string[]> {
  const answer = await invoke<unknown>('plugin:window|get_all_windows');
  if (!Array.isArray(answer)) return [];
  return answer.map((entry: unknown) =>
    typeof entry === 'string' ? entry : String((entry as Partial<WindowInfo> | null)?.label ?? ''),
  );
}

export async function focusWindow(label: string): Promise<void> {
  await invoke('plugin:window|set_focus', { label });
}

/** Sets the calling window's theme; null lets it follow the system. */
export async function setCurrentWindowTheme(theme: WindowTheme | null): Promise<void> {
  await invoke('plugin:window|set_theme', { value: theme });
}

/** Creates a top-level window with its own web view; rejects when the framework could not create it. */
export async function createWebviewWindow(options: WebviewWindowOptions): Promise<void> {
  await invoke('plugin:webview|create_webview_window', { options });
}
