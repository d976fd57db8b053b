import { useCallback, useEffect, useRef, useState } from 'react';
import { translate } from '../../messages/i18n';
import { settingsStore } from '../../model/settings/settings-store';
import {
  DesktopUpdateStore,
  PausableCountdown,
  type UpdateRelease,
  canCheckForUpdates,
  isObscured,
  maybeStartAutomaticCheck,
  openRelease,
  readAnnouncement,
  recordAnnouncement,
  shouldAnnounce,
  writeAnnouncement,
} from '../../host/desktop-updates';

const SHOW_MS = 12_000;
const TRY_EVERY_MS = 1000;
const OBSCURED_EVERY_MS = 250;

/** Announces a newer release for twelve seconds of unpaused time, at most once a day per version. */
export function DesktopUpdateNotice() {
  const release = DesktopUpdateStore((state) => state.release);
  const enabled = settingsStore((state) => state.checkDesktopUpdates);
  const [shown, setShown] = useState<UpdateRelease | null>(null);
  const hide = useCallback(() => setShown(null), []);

  useEffect(() => maybeStartAutomaticCheck(enabled), [enabled]);

  useEffect(() => {
    setShown(null);
    if (!release || !enabled || !shouldAnnounce(readAnnouncement(), release.version, new Date())) return;
    const attempt = () => {
      if (isObscured() || !shouldAnnounce(readAnnouncement(), release.version, new Date())) return false;
      writeAnnouncement(recordAnnouncement(readAnnouncement(), release.version, new Date()));
      setShown(release);
      return true;
    };
    if (attempt()) return;
    const timer = setInterval(() => attempt() && clearInterval(timer), TRY_EVERY_MS);
    return () => clearInterval(timer);
  }, [release, enabled]);

  if (!shown) return null;
  return <ShownNotice key={shown.url + shown.version} release={shown} onHide={hide} />;
}

function ShownNotice({ release, onHide }: { release: UpdateRelease; onHide: () => void }) {
  const ref = useRef<HTMLElement>(null);
  const pauses = useRef({ hover: false, focus: false });

  useEffect(() => {
    const countdown = new PausableCountdown(SHOW_MS, onHide);
    const evaluate = () => {
      if (pauses.current.hover || pauses.current.focus || isObscured()) countdown.pause();
      else countdown.resume();
    };
    const element = ref.current!;
    const setPause = (kind: 'hover' | 'focus', value: boolean) => () => {
      pauses.current[kind] = value;
      evaluate();
    };
    const onFocusOut = (event: FocusEvent) => {
      // Moving between the notice's own controls keeps the pause.
      if (!element.contains(event.relatedTarget as Node | null)) setPause('focus', false)();
    };
    const handlers: [string, EventListener][] = [
      ['pointerenter', setPause('hover', true)],
      ['pointerleave', setPause('hover', false)],
      ['focusin', setPause('focus', true)],
      ['focusout', onFocusOut as EventListener],
    ];
    for (const [name, handler] of handlers) element.addEventListener(name, handler);
    document.addEventListener('visibilitychange', evaluate);
    const poll = setInterval(evaluate, OBSCURED_EVERY_MS);
    evaluate();
    return () => {
      countdown.stop();
      clearInterval(poll);
      document.removeEventListener('visibilitychange', evaluate);
      for (const [name, handler] of handlers) element.removeEventListener(name, handler);
    };
  }, [onHide]);

  return (
    <aside ref={ref} className="desktop-update-notice" role="status">
      <span>{translate('updates.available', { version: release.version })}</span>
      <button type="button" className="btn" onClick={() => void openRelease(release).catch(() => undefined)}>
        {translate('updates.download')}
      </button>
      <button type="button" className="btn" aria-label={translate('common.close')} onClick={onHide}>
        ×
      </button>
    </aside>
  );
}

/** The manual check of the About dialog. */
export function DesktopUpdateDetails() {
  const { checking, release, result, check } = DesktopUpdateStore();
  if (!canCheckForUpdates()) return null;
  const status =
    result === 'available' && release
      ? translate('updates.available', { version: release.version })
      : result === 'current'
        ? translate('updates.current')
        : result === 'failed'
          ? translate('updates.failed')
          : '';
  return (
    <div className="desktop-update-details">
      <button type="button" className="btn" disabled={checking} onClick={() => void check()}>
        {translate(checking ? 'updates.checking' : 'updates.check')}
      </button>
      <p role="status">{status}</p>
      {release && (
        <button type="button" className="btn" onClick={() => void openRelease(release).catch(() => undefined)}>
          {translate('updates.download')}
        </button>
      )}
    </div>
  );
}
