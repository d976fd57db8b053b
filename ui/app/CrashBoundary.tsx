import { Component, type ErrorInfo, type ReactNode } from 'react';
import { translate } from '../messages/i18n';

interface CrashBoundaryState {
  error: unknown;
}

function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function CrashScreen({ error }: { error: unknown }) {
  return (
    <div className="crash-screen" role="alert">
      <div className="crash-box">
        <h1>{translate('crash.title')}</h1>
        <p>{translate('crash.body')}</p>
        <p className="hint">{translate('crash.saved')}</p>
        <button type="button" className="btn btn-primary" onClick={() => window.location.reload()}>
          {translate('crash.reload')}
        </button>
        <details>
          <summary>{translate('crash.details')}</summary>
          <pre>{errorMessage(error)}</pre>
        </details>
      </div>
    </div>
  );
}

/**
 * Renders its children until one of them throws while rendering (a failed
 * load of an on-demand module included), then the crash screen until the
 * page is reloaded. Errors of event handlers and timers never get here.
 */
export class CrashBoundary extends Component<{ children: ReactNode }, CrashBoundaryState> {
  override state: CrashBoundaryState = { error: undefined };
  static getDerivedStateFromError(error: unknown): Partial<CrashBoundaryState> {
    return { error: error ?? new Error('unknown error') };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('Tessaryn:', error, info.componentStack);
  }

  override render() {
    if (this.state.error !== undefined) return <CrashScreen error={this.state.error} />;
    return this.props.children;
  }
}
