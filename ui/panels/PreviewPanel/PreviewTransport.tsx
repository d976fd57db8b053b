import type { ReactNode } from 'react';
import { useStore } from 'zustand';
import { Icon } from '../../controls/icons';
import { SwitchField } from '../../controls/Switch';
import { formatInteger, type MessageKey, type MessageParams, translate } from '../../messages/i18n';
import { BASE_STITCHES_PER_SECOND, SPEED_FACTORS } from '../../preview/playback';
import type { PlanOption } from '../../preview/plan-store';
import { useShellContext } from '../../window/shell-context';
import type { StopNotice } from './preview-playback';
import type { Playback } from './use-playback';

function TransportButton({ glyph, title, disabled, onClick, pressed }: { glyph: ReactNode; title: MessageKey; disabled: boolean; onClick(): void; pressed?: boolean }) {
  const text = translate(title);
  return (
    <button type="button" className="btn btn-icon preview-transport-btn" title={text} aria-label={text} aria-pressed={pressed} disabled={disabled} onClick={onClick}>
      {glyph}
    </button>
  );
}

/** The glyphs of the jump and step buttons, which a view may word its own way. */
export interface TransportGlyphs {
  readonly prevJump: string;
  readonly stepBack: string;
  readonly stepFwd: string;
  readonly nextJump: string;
}

const DESIGN_GLYPHS: TransportGlyphs = { prevJump: '⤒', stepBack: '‹', stepFwd: '›', nextJump: '⤓' };

/** Play, step, jump and seek through the plan, at one of three speeds. */
export function PreviewTransport({ playback, length, glyphs = DESIGN_GLYPHS }: { playback: Playback; length: number; glyphs?: TransportGlyphs }) {
  const { state } = playback;
  const none = length === 0;
  const atStart = state.position <= 0;
  const atEnd = state.position >= length;
  return (
    <section className="panel-section preview-transport">
      <div className="preview-transport-row">
        <TransportButton glyph={<Icon name="restart" />} title="preview.restart" disabled={none} onClick={playback.restart} />
        <TransportButton glyph={glyphs.prevJump} title="preview.prevJump" disabled={none || atStart} onClick={() => playback.jump(-1)} />
        <TransportButton glyph={glyphs.stepBack} title="stitch.stepBack" disabled={none} onClick={() => playback.stepBy(-1)} />
        <TransportButton glyph={<Icon name={state.playing ? 'pause' : 'play'} />} title={state.playing ? 'preview.pause' : 'preview.play'} disabled={none} onClick={playback.togglePlay} />
        <TransportButton glyph={glyphs.stepFwd} title="stitch.stepFwd" disabled={none} onClick={() => playback.stepBy(1)} />
        <TransportButton glyph={glyphs.nextJump} title="preview.nextJump" disabled={none} onClick={() => playback.jump(1)} />
        <TransportButton glyph={<Icon name="toEnd" />} title="preview.toEnd" disabled={none || atEnd} onClick={playback.toEnd} />
      </div>
      <input
        type="range"
        className="preview-scrubber"
        min={0}
        max={length}
        value={state.position}
        disabled={none}
        aria-label={translate('preview.scrubber')}
        onChange={(event) => playback.seek(Number(event.target.value))}
      />
      <div className="preview-transport-row">
        <output className="preview-counter">{translate('preview.stitchCounter', { i: formatInteger(state.position), n: formatInteger(length) })}</output>
        <div className="preview-speeds" role="group" aria-label={translate('preview.speedGroup')}>
          {SPEED_FACTORS.map((speed) => (
            <button
              key={speed}
              type="button"
              className={`btn preview-speed${state.speed === speed ? ' active' : ''}`}
              aria-pressed={state.speed === speed}
              title={translate('preview.speed', { speed: `${speed}×`, sps: BASE_STITCHES_PER_SECOND * speed })}
              disabled={none}
              onClick={() => playback.setSpeed(speed)}
            >
              {`${speed}×`}
            </button>
          ))}
        </div>
      </div>
    </section>
  );
}

const OPTIONS: readonly { key: PlanOption; label: MessageKey; hint?: MessageKey }[] = [
  { key: 'showJumps', label: 'preview.showJumps' },
  { key: 'showColorChanges', label: 'preview.showColorChanges' },
  { key: 'showPoints', label: 'preview.showPoints', hint: 'preview.showPointsHint' },
  { key: 'showHeat', label: 'preview.showHeat', hint: 'preview.showHeatHint' },
];

export function PreviewOptions() {
  const { plans } = useShellContext();
  const state = useStore(plans);
  return (
    <section className="panel-section preview-options">
      {OPTIONS.map(({ key, label, hint }) => (
        <SwitchField key={key} label={translate(label)} info={hint && translate(hint)} checked={state[key]} onChange={(on) => plans.getState().setOption(key, on)} />
      ))}
    </section>
  );
}

/** The machine stop playback halted at, with the hint of the object that asked for it. */
export function StopNoticeView({ notice, onResume }: { notice: StopNotice; onResume(): void }) {
  const text = notice.messageKey ? translate(notice.messageKey as MessageKey, notice.params as MessageParams) : translate('preview.stopGeneric');
  return (
    <div className="preview-stop" role="alert">
      <strong>{translate('preview.stopTitle')}</strong>
      <p>{text}</p>
      <button type="button" className="btn btn-primary" onClick={onResume}>
        {translate('preview.resume')}
      </button>
    </div>
  );
}
