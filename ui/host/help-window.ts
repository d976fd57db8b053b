// Opens the manual in its own window "help", or brings it to the front.
import { translate } from '../messages/i18n';
import { useAppearance } from './appearance';
import { isMobileDevice, isNativeHost } from './platform';

let windowApi: Promise<typeof import('./framework-window')> | undefined;

export const HELP_WINDOW_LABEL = 'help';

/** Calls `fallback` (the manual inside the main window) wherever the window cannot be had. */
export async function openHelpWindow(fallback: () => void): Promise<void> {
  if (!isNativeHost() || isMobileDevice()) {
    fallback();
    return;
  }
  try {
    windowApi ??= import('./framework-window');
    const api = await windowApi;
    if ((await api.windowLabels()).includes(HELP_WINDOW_LABEL)) {
      await api.focusWindow(HELP_WINDOW_LABEL);
      return;
    }
    const appearance = useAppearance.getState().appearance;
    await api.createWebviewWindow({
      label: HELP_WINDOW_LABEL,
      url: 'index.html?help=1',
      title: translate('help.windowTitle'),
      width: 980,
      height: 900,
      minWidth: 560,
      minHeight: 420,
      resizable: true,
      ...(appearance === 'system' ? {} : { theme: appearance }),
    });
  } catch {
    fallback();
  }
}
