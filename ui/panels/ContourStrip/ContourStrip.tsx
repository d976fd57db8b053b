// The appliqué contour tool's strip over the canvas: the margin and
// rounding with their sliders, what the preview is doing, and Create. The
// focus goes to the margin slider when the strip opens and back where it
// was when it closes.
import { useEffect, useRef } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { NumberField } from '../../controls/NumberField';
import { CONTOUR_DISTANCE, CONTOUR_SMOOTHING, type ContourSession, type ContourStatus, contourSessionFor } from '../../editor/strips/contour-session';
import { type MessageKey, translate } from '../../messages/i18n';
import { useShellContext } from '../../window/shell-context';
import './contour-strip.css';

const STATUS_TEXT: Record<ContourStatus, MessageKey> = {
  idle: 'applique.contourPreviewPending',
  pending: 'applique.contourPreviewPending',
  failed: 'applique.contourPreviewFailed',
  empty: 'applique.contourEmpty',
  ready: 'applique.contourPreviewHint',
};

/** Focus to the slider while the strip stands; back to where it was after, unless a modal took it. */
function useStripFocus(active: boolean) {
  const slider = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (!active) return;
    const before = document.activeElement as HTMLElement | null;
    slider.current?.focus();
    return () => {
      if (!document.querySelector('[aria-modal="true"]')) before?.focus?.();
    };
  }, [active]);
  return slider;
}

export function ContourStrip() {
  const context = useShellContext();
  const session: ContourSession = contourSessionFor(context.editor);
  const { active, distance, smoothing, status, path } = useStore(session);
  const slider = useStripFocus(active);
  if (!active) return null;
  const state = session.getState();
  const create = () => {
    const outcome = state.apply();
    if (outcome.status === 'ok') context.notify('ok', translate('applique.contourDone'));
    else if (outcome.status === 'empty') context.notify('err', translate('applique.contourEmpty'));
  };
  return (
    <section className="contour-strip" role="region" aria-label={translate('applique.contourDialogTitle')}>
      <strong className="contour-strip-title">{translate('applique.contourDialogTitle')}</strong>
      <p className={`contour-strip-status${status === 'failed' ? ' is-error' : ''}`} role={status === 'failed' ? 'alert' : 'status'}>
        {translate(STATUS_TEXT[status])}
      </p>
      <FieldRow label={translate('applique.contourDistance')}>
        <input
          ref={slider}
          type="range"
          aria-label={translate('applique.contourDistance')}
          min={CONTOUR_DISTANCE.min}
          max={CONTOUR_DISTANCE.max}
          step={CONTOUR_DISTANCE.step}
          value={distance}
          onChange={(event) => state.setDistance(Number(event.target.value))}
        />
        <NumberField
          label={translate('applique.contourDistance')}
          value={distance}
          min={CONTOUR_DISTANCE.min}
          max={CONTOUR_DISTANCE.max}
          step={CONTOUR_DISTANCE.step}
          digits={1}
          unit="mm"
          onCommit={state.setDistance}
        />
      </FieldRow>
      <FieldRow label={translate('applique.contourSmooth')} info={translate('applique.contourSmoothHint')}>
        <input
          type="range"
          aria-label={translate('applique.contourSmoothSlider')}
          min={CONTOUR_SMOOTHING.min}
          max={CONTOUR_SMOOTHING.max}
          step={CONTOUR_SMOOTHING.step}
          value={smoothing}
          onChange={(event) => state.setSmoothing(Number(event.target.value))}
        />
        <NumberField
          label={translate('applique.contourSmooth')}
          value={smoothing}
          min={CONTOUR_SMOOTHING.min}
          max={CONTOUR_SMOOTHING.max}
          step={CONTOUR_SMOOTHING.step}
          digits={0}
          onCommit={state.setSmoothing}
        />
      </FieldRow>
      <div className="contour-strip-actions">
        {status === 'failed' && (
          <button type="button" className="btn" onClick={state.retry}>
            {translate('compute.retry')}
          </button>
        )}
        <button type="button" className="btn" onClick={state.stop}>
          {translate('common.cancel')}
        </button>
        <button type="button" className="btn btn-primary" disabled={status !== 'ready' || !path} onClick={create}>
          {translate('applique.contourApply')}
        </button>
      </div>
    </section>
  );
}
