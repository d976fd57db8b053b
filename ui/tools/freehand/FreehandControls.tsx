// The freehand tool's buttons in the canvas's button column: auto-close,
// running or satin, the draw colour with its palette pop-up, and with satin
// the width slider. Every choice is a view preference kept across sessions.
import { useEffect, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { useShallow } from 'zustand/react/shallow';
import type { Core } from '../../engine/core';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ViewStore } from '../../editor/view-store';
import { type PaletteEntry, nextColorName } from '../../model/palette';
import { translate } from '../../messages/i18n';
import { ColourButton, ColourButtonRole } from '../../controls/colour-picker/ColourButton';
import { drawColorId } from '../../editor/edits/drawing';
import { WidthSlider } from './WidthSlider';
import { storeSettings } from '../../editor/store/editor-env';

export interface FreehandControlsProps {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view: ViewStore;
}

const NO_COLOUR = '#888888';
const BUTTON_STEP_PX = 32;
const FIRST_TOP_PX = 232;
const SLIDER_TOP_PX = 229;

export function FreehandControls({ core, editor, view }: FreehandControlsProps) {
  // Only what the controls show: the whole view store also changes with every pointer move.
  const v = useStore(
    view,
    useShallow((s) => ({
      freehandColorId: s.freehandColorId,
      freehandStitch: s.freehandStitch,
      freehandClose: s.freehandClose,
      setFreehandClose: s.setFreehandClose,
      setFreehandStitch: s.setFreehandStitch,
    })),
  );
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const [open, setOpen] = useState(false);
  // The symmetry button takes a row of the column while axes exist.
  const shift = Object.keys(project.symmetryAxes ?? {}).length > 0 ? BUTTON_STEP_PX : 0;
  const top = (row: number) => FIRST_TOP_PX + shift + BUTTON_STEP_PX * row;
  const colourId = drawColorId(project, selection, v.freehandColorId);
  const hex = project.palette.find((p) => p.id === colourId)?.hex ?? NO_COLOUR;
  const satin = v.freehandStitch === 'satin';
  return (
    <>
      <button
        type="button"
        className={v.freehandClose ? 'ss-grid-btn is-active' : 'ss-grid-btn'}
        data-button="freehand-close"
        style={{ top: top(0) }}
        aria-pressed={v.freehandClose}
        title={translate(v.freehandClose ? 'editor.freehand.closeOff' : 'editor.freehand.closeOn')}
        aria-label={translate(v.freehandClose ? 'editor.freehand.closeOff' : 'editor.freehand.closeOn')}
        onClick={() => v.setFreehandClose(!v.freehandClose)}
      >
        ◯
      </button>
      <button
        type="button"
        className={satin ? 'ss-grid-btn is-active' : 'ss-grid-btn'}
        data-button="freehand-stitch"
        style={{ top: top(1) }}
        aria-pressed={satin}
        title={translate(satin ? 'editor.freehand.running' : 'editor.freehand.satin')}
        aria-label={translate(satin ? 'editor.freehand.running' : 'editor.freehand.satin')}
        onClick={() => v.setFreehandStitch(satin ? 'running' : 'satin')}
      >
        {satin ? '≋' : '┄'}
      </button>
      <button
        type="button"
        className="ss-grid-btn ss-freehand-swatch"
        data-button="freehand-colour"
        style={{ top: top(2) }}
        aria-expanded={open}
        title={translate('editor.freehand.color')}
        aria-label={translate('editor.freehand.color')}
        onClick={() => setOpen((o) => !o)}
      >
        <span style={{ background: hex }} />
      </button>
      {open && (
        <ColourPopup core={core} editor={editor} view={view} palette={project.palette} current={colourId} top={top(2)} onClose={() => setOpen(false)} />
      )}
      {satin && <WidthSlider view={view} automaticMm={automaticWidth()} top={SLIDER_TOP_PX + shift} />}
    </>
  );
}

interface ColourPopupProps {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly palette: readonly PaletteEntry[];
  readonly current: string;
  readonly top: number;
  readonly onClose: () => void;
}

function ColourPopup({ core, editor, view, palette, current, top, onClose }: ColourPopupProps) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const onDown = (event: PointerEvent) => {
      const target = event.target as Node | null;
      // The colour picker opens on top of the page, outside this box.
      if (target && (box.current?.contains(target) || (target as Element).closest?.('.colorpick'))) return;
      if ((target as Element | null)?.closest?.('[data-button="freehand-colour"]')) return;
      onClose();
    };
    document.addEventListener('pointerdown', onDown, true);
    return () => document.removeEventListener('pointerdown', onDown, true);
  }, [onClose]);
  const choose = (id: string) => {
    view.getState().setFreehandColorId(id);
    onClose();
  };
  const add = (hex: string) => {
    const entry: PaletteEntry = { id: core.randomUuid(), hex, name: nextColorName(palette) };
    editor.getState().addColor(entry);
    view.getState().setFreehandColorId(entry.id);
  };
  return (
    <div ref={box} className="ss-freehand-colours" role="dialog" aria-label={translate('editor.freehand.color')} style={{ top }}>
      {palette.map((entry) => {
        const label = core.threadLabel(entry) || entry.name;
        return (
          <button
            key={entry.id}
            type="button"
            className={entry.id === current ? 'swatch is-current' : 'swatch'}
            style={{ background: entry.hex }}
            title={label}
            aria-label={label}
            aria-pressed={entry.id === current}
            onClick={() => choose(entry.id)}
          />
        );
      })}
      <ColourButton value={null} role={ColourButtonRole.Add} onChange={add} />
    </div>
  );
}

/** The settings' satin width, which the slider shows while no width is chosen. */
function automaticWidth(): number {
  const satin = storeSettings.satinDefaults();
  return satin.mode === 'satin' ? satin.widthMm : 3;
}
