// Under an expanded block row: a slider over the block's commands with
// steps to its jumps, the trim before the jump it stands on, and the splits.
import { useState } from 'react';
import type { StitchBlock } from '../../engine/operations/files';
import { translate } from '../../messages/i18n';
import { jumpStarts } from './block-list';

export interface SplitActions {
  toggleTrim(id: string, at: number): void;
  split(id: string, at: number): void;
  splitJumps(id: string): void;
  close(): void;
}

export function SplitPanel({ block, actions }: { block: StitchBlock; actions: SplitActions }) {
  const m = block.stitches.length;
  const [at, setAt] = useState(Math.max(1, m - 1));
  const jumps = jumpStarts(block.stitches);
  const clamp = (i: number) => Math.max(1, Math.min(m - 1, i));
  const onJump = jumps.includes(at) && at >= 1;
  const trimmed = onJump && block.stitches[at - 1]?.cmd === 'trim';
  const prev = [...jumps].reverse().find((j) => j < at) ?? 1;
  const next = jumps.find((j) => j > at) ?? m - 1;
  const step = (label: string, text: string, to: number) => (
    <button type="button" className="stitch-split-step" title={label} aria-label={label} onClick={() => setAt(clamp(to))}>
      {text}
    </button>
  );
  if (m < 2) return null;
  return (
    <div className="stitch-split-panel" data-split-for={block.id}>
      <input
        type="range"
        min={1}
        max={m - 1}
        value={at}
        aria-label={translate('stitch.splitAt', { i: at, n: m })}
        onChange={(event) => setAt(clamp(Number(event.target.value)))}
      />
      <div className="stitch-split-steps">
        {step('1', '⏮', 1)}
        {step(translate('stitch.prevJump'), '⇤', prev)}
        {step(translate('stitch.stepBack'), '−', at - 1)}
        {step(translate('stitch.stepFwd'), '+', at + 1)}
        {step(translate('stitch.nextJump'), '⇥', next)}
        {step(String(m - 1), '⏭', m - 1)}
      </div>
      <div className="stitch-split-readout">{translate('stitch.splitAt', { i: at, n: m })}</div>
      {onJump && (
        <label className="stitch-split-trim" title={translate('stitch.trimHint')}>
          <input
            type="checkbox"
            checked={trimmed}
            onChange={() => {
              let removed = 0;
              while (block.stitches[at - 1 - removed]?.cmd === 'trim') removed++;
              actions.toggleTrim(block.id, at);
              // The slider stays on the jump, which the trims moved.
              setAt(trimmed ? at - removed : at + 1);
            }}
          />
          {translate('stitch.trimHere')}
        </label>
      )}
      <div className="stitch-split-actions">
        <button
          type="button"
          disabled={at < 2 || at > m - 2}
          onClick={() => {
            actions.split(block.id, at);
            actions.close();
          }}
        >
          {translate('stitch.split')}
        </button>
        {jumps.length > 0 && (
          <button
            type="button"
            onClick={() => {
              actions.splitJumps(block.id);
              actions.close();
            }}
          >
            {translate('stitch.splitAtJumps', { n: jumps.length })}
          </button>
        )}
      </div>
    </div>
  );
}
