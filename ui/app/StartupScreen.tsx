import { translate } from '../messages/i18n';

export interface StartupScreenProps {
  /** The editor root restores the previous session meanwhile. */
  restoring?: boolean;
  /** Given once the restore has failed: the screen offers to try again. */
  onRetry?: () => void;
}

/** Shown while the interface loads; index.html carries its brand before any script runs. */
export function StartupScreen({ restoring = false, onRetry }: StartupScreenProps) {
  const failed = onRetry !== undefined;
  const status = failed ? 'startup.failed' : restoring ? 'startup.restoring' : 'startup.starting';
  return (
    <main className="startup-screen" aria-busy={failed ? 'false' : 'true'}>
      <strong className="startup-brand">Tessaryn</strong>
      <div role={failed ? 'alert' : 'status'}>
        {!failed && <span className="work-busy-spin" aria-hidden="true" />}
        <p>{translate(status)}</p>
        {failed && (
          <button type="button" className="btn" onClick={onRetry}>
            {translate('compute.retry')}
          </button>
        )}
      </div>
    </main>
  );
}
