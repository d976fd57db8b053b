// The strip over the canvas that repeats the selection in rows and columns:
// the counts and gaps, what the canvas shows for them, Cancel and Arrange.
// The fields are keyed by the strip's session, so a reopened strip starts
// from the default counts rather than from what was last typed.
import { type StoreApi, useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { NumberField } from '../../controls/NumberField';
import { type LinearField, type LinearStripState, type StripNotice, linearStatus } from '../../editor/strips/arrangement-strips';
import { formatNumber, translate } from '../../messages/i18n';
import type { MessageKey } from '../../messages/message-keys';
import { useShellContext } from '../../window/shell-context';
import { useStripFocus } from './strip-focus';
import './arrangement-strips.css';

interface FieldSpec {
  readonly field: LinearField;
  readonly label: MessageKey;
  readonly min: number;
  readonly max: number;
  readonly step: number;
  readonly digits: number;
}

const COUNT = { min: 1, max: 500, step: 1, digits: 0 } as const;
const GAP = { min: 0, max: 1000, step: 0.1, digits: 1 } as const;

const FIELDS: readonly FieldSpec[] = [
  { field: 'countX', label: 'linear.countX', ...COUNT },
  { field: 'countY', label: 'linear.countY', ...COUNT },
  { field: 'gapX', label: 'linear.gapX', ...GAP },
  { field: 'gapY', label: 'linear.gapY', ...GAP },
];

/** A status in the language's number format. */
export function noticeText(notice: StripNotice): string {
  const params = Object.fromEntries(
    Object.entries(notice.params ?? {}).map(([name, value]) => [name, typeof value === 'number' ? formatNumber(value) : value]),
  );
  return translate(notice.key, params);
}

/** Cancel and the strip's own apply button, which waits until the preview makes something. */
export function StripActions(props: { apply: MessageKey; canApply: boolean; onCancel(): void; onApply(): void }) {
  return (
    <div className="arrangement-strip-actions">
      <button type="button" className="btn" onClick={props.onCancel}>
        {translate('common.cancel')}
      </button>
      <button type="button" className="btn btn-primary" disabled={!props.canApply} onClick={props.onApply}>
        {translate(props.apply)}
      </button>
    </div>
  );
}

export function LinearStrip() {
  const { sessions } = useShellContext();
  if (!sessions) return null;
  return <LinearStripBody strip={sessions.linear} />;
}

function LinearStripBody({ strip }: { strip: StoreApi<LinearStripState> }) {
  const state = useStore(strip);
  // The layout follows the view's quarter turns.
  useStore(useShellContext().view, (s) => s.rotationQuarters);
  const first = useStripFocus(state.active);
  if (!state.active) return null;
  const preview = state.preview();
  const status = linearStatus(preview);
  const canApply = preview !== null && preview.layout.offsets.length >= 2;
  return (
    <section className="arrangement-strip" role="region" aria-label={translate('linear.title')} data-section="linear-arrangement-strip">
      <strong className="arrangement-strip-title">{translate('linear.title')}</strong>
      <p className="arrangement-strip-hint">{translate('linear.hint')}</p>
      <div className="arrangement-strip-fields" ref={first}>
        {FIELDS.map(({ field, label, min, max, step, digits }) => (
          <FieldRow key={`${state.session}-${field}`} label={translate(label)}>
            <NumberField
              label={translate(label)}
              value={state.spec[field]}
              min={min}
              max={max}
              step={step}
              digits={digits}
              onDraftChange={(value) => state.setField(field, value, false)}
              onCommit={(value) => state.setField(field, value, true)}
            />
          </FieldRow>
        ))}
      </div>
      <p className={`arrangement-strip-status${preview ? '' : ' is-error'}`} role={preview ? 'status' : 'alert'}>
        {noticeText(status)}
      </p>
      <StripActions apply="linear.apply" canApply={canApply} onCancel={state.close} onApply={state.apply} />
    </section>
  );
}
