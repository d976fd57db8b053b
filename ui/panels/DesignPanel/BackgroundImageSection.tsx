import { useEffect, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { NumberField } from '../../controls/NumberField';
import { formatFieldNumber } from '../../controls/number-text';
import { translate } from '../../messages/i18n';
import type { BackgroundImage } from '../../model/project';
import { useShellContext } from '../../window/shell-context';
import { normalizedTurn, opacityPercent, resizedTo } from './background-image';
import './design-panel.css';

const QUARTER = 90;

/** The background picture when it is selected: opacity, place, size and turn, and removing it. */
export function BackgroundImageSection() {
  const { editor } = useShellContext();
  const image = useStore(editor, (s) => s.project.image);
  if (!image) return null;
  const locked = image.locked === true;
  const update = (patch: Partial<BackgroundImage>) => editor.getState().updateImage(patch);
  const turn = normalizedTurn(image.rotationDeg ?? 0);
  const setTurn = (deg: number) => update({ rotationDeg: normalizedTurn(deg) });
  const field = (label: string, value: number, min: number, max: number, step: number, digits: number, onCommit: (v: number) => void) => (
    <FieldRow label={label}>
      <NumberField value={value} min={min} max={max} step={step} digits={digits} label={label} disabled={locked} onCommit={onCommit} />
    </FieldRow>
  );
  return (
    <section className="panel-section design-bg">
      <h3 className="section-title">{translate('props.bgTitle')}</h3>
      {locked && <p className="hint">{translate('props.bgLockedHint')}</p>}
      <OpacitySlider opacity={image.opacity} onStore={(opacity) => update({ opacity })} />
      {field(translate('props.bgX'), image.xMm, -1000, 1000, 1, 1, (xMm) => update({ xMm }))}
      {field(translate('props.bgY'), image.yMm, -1000, 1000, 1, 1, (yMm) => update({ yMm }))}
      {field(translate('props.bgWidth'), image.widthMm, 5, 2000, 5, 1, (width) => update(resizedTo(image, width)))}
      <FieldRow label={translate('props.bgHeight')}>
        <output className="design-bg-height">{`${formatFieldNumber(image.heightMm, 1)} ${translate('common.mm')}`}</output>
      </FieldRow>
      <FieldRow label={translate('props.bgRotation')}>
        <div className="design-bg-turn">
          <button type="button" className="btn" title={translate('props.bgTurnLeft')} disabled={locked} onClick={() => setTurn(turn - QUARTER)}>
            −90°
          </button>
          <NumberField value={turn} min={0} max={359} step={5} digits={0} label={translate('props.bgRotation')} disabled={locked} onCommit={setTurn} />
          <button type="button" className="btn" title={translate('props.bgTurnRight')} disabled={locked} onClick={() => setTurn(turn + QUARTER)}>
            +90°
          </button>
        </div>
      </FieldRow>
      <button type="button" className="btn btn-danger design-bg-remove" onClick={() => editor.getState().setImage(null)}>
        {translate('props.bgRemove')}
      </button>
    </section>
  );
}

/**
 * The opacity follows the slider live but is stored once the hand lets go,
 * so dragging it makes one undo step rather than one per pixel.
 */
function OpacitySlider({ opacity, onStore }: { opacity: number; onStore(opacity: number): void }) {
  const stored = opacityPercent(opacity);
  const [live, setLive] = useState(stored);
  const liveRef = useRef(stored);
  useEffect(() => {
    liveRef.current = stored;
    setLive(stored);
  }, [stored]);
  const store = () => {
    if (liveRef.current !== stored) onStore(liveRef.current / 100);
  };
  const label = translate('props.bgOpacity');
  return (
    <FieldRow label={label}>
      <input
        type="range"
        min={10}
        max={100}
        value={live}
        aria-label={label}
        onChange={(event) => {
          liveRef.current = Number(event.target.value);
          setLive(liveRef.current);
        }}
        onPointerUp={store}
        onKeyUp={store}
        onBlur={store}
      />
      <output className="design-bg-opacity">{`${live} %`}</output>
    </FieldRow>
  );
}
