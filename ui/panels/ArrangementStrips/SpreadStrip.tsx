// The strip over the canvas that moves the selection's units apart from
// their common centre: the percentage on a slider and in a field, what the
// units allow, Cancel and Spread.
import { type StoreApi, useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { NumberField } from '../../controls/NumberField';
import { type SpreadStripState, spreadStatus } from '../../editor/strips/arrangement-strips';
import { translate } from '../../messages/i18n';
import { useShellContext } from '../../window/shell-context';
import { StripActions, noticeText } from './LinearStrip';
import { useStripFocus } from './strip-focus';
import './arrangement-strips.css';

// The amount's range before any unit narrows it.
const MAX_PERCENT = 500;

export function SpreadStrip() {
  const { sessions } = useShellContext();
  if (!sessions) return null;
  return <SpreadStripBody strip={sessions.spread} />;
}

function SpreadStripBody({ strip }: { strip: StoreApi<SpreadStripState> }) {
  const state = useStore(strip);
  const box = useStripFocus(state.active);
  if (!state.active || !state.source) return null;
  const [status, ...hints] = spreadStatus(state.source);
  const movable = status!.key === 'spread.units';
  const max = state.source.units.length > 0 ? state.source.maxPercent : MAX_PERCENT;
  const preview = state.preview();
  const moves = preview !== null && Object.keys(preview.deltas).length > 0;
  const shown = state.draft ?? state.percent;
  return (
    <section className="arrangement-strip" role="region" aria-label={translate('spread.title')} data-section="spread-strip">
      <strong className="arrangement-strip-title">{translate('spread.title')}</strong>
      <p className="arrangement-strip-hint">{translate('spread.hint')}</p>
      <p className={`arrangement-strip-status${movable ? '' : ' is-error'}`} role="status">
        {noticeText(status!)}
      </p>
      <div className="arrangement-strip-fields" ref={box}>
        <FieldRow label={translate('spread.amount')}>
          <NumberField
            key={state.session}
            label={translate('spread.amount')}
            value={state.percent}
            min={0}
            max={max}
            step={1}
            digits={0}
            unit="%"
            disabled={!movable}
            onDraftChange={(value) => state.setPercent(value, false)}
            onCommit={(value) => state.setPercent(value, true)}
          />
        </FieldRow>
        {/* Under the field, the whole width: long labels keep their room. */}
        <input
          type="range"
          aria-label={translate('spread.amount')}
          min={0}
          max={max}
          step={1}
          value={shown}
          disabled={!movable}
          onChange={(event) => state.setPercent(Number(event.target.value), true)}
        />
      </div>
      {hints.map((hint) => (
        <p key={hint.key} className="arrangement-strip-hint">
          {noticeText(hint)}
        </p>
      ))}
      <StripActions apply="spread.apply" canApply={moves} onCancel={state.close} onApply={state.apply} />
    </section>
  );
}
