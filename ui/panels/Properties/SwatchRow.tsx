import { type PointerEvent, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { isTouchPrimary } from '../../host/platform';
import { translate } from '../../messages/i18n';
import { type PaletteEntry, nextColorName } from '../../model/palette';
import { useShellContext } from '../../window/shell-context';
import { activeSwatch, removableColors, selectedObjects } from './selection';
import { PaletteAddButton } from '../../controls/colour-picker/ColourButton';

/** A press this long without moving far opens the remove menu on touch screens. */
const LONG_PRESS_MS = 500;
const LONG_PRESS_SLOP_PX = 10;

interface Press {
  readonly id: string;
  readonly x: number;
  readonly y: number;
  readonly timer: ReturnType<typeof setTimeout>;
}

/**
 * One swatch per palette colour, then the eyedropper and the add button.
 * With a selection a click colours the selected objects; without one it
 * chooses the colour of the next object drawn.
 */
export function SwatchRow() {
  const { editor, view, core, stitchFiles, colourPick } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const tool = useStore(editor, (s) => s.activeTool);
  const freehandColorId = useStore(view, (s) => s.freehandColorId);
  const [menuFor, setMenuFor] = useState<string | null>(null);
  const press = useRef<Press | null>(null);
  const longPressed = useRef(false);
  const touch = isTouchPrimary();

  const selected = selectedObjects(project, selection);
  const active = activeSwatch(project.palette, selected, freehandColorId);
  const removable = removableColors(core, project);

  const choose = (id: string) => {
    if (longPressed.current) {
      longPressed.current = false;
      return;
    }
    if (selected.length === 0) view.getState().setFreehandColorId(id);
    else editor.getState().updateObjectsMany(selected.filter((o) => o.colorId !== id).map((o) => ({ id: o.id, partial: { colorId: id } })));
  };

  const endPress = () => {
    if (press.current) clearTimeout(press.current.timer);
    press.current = null;
  };
  const onPointerDown = (event: PointerEvent, id: string) => {
    longPressed.current = false;
    // Only fingers and pens hold; a mouse has its own remove button.
    if (!touch || event.pointerType === 'mouse' || !removable.has(id)) return;
    const timer = setTimeout(() => {
      longPressed.current = true;
      setMenuFor(id);
    }, LONG_PRESS_MS);
    press.current = { id, x: event.clientX, y: event.clientY, timer };
  };
  const onPointerMove = (event: PointerEvent) => {
    const p = press.current;
    if (p && Math.hypot(event.clientX - p.x, event.clientY - p.y) > LONG_PRESS_SLOP_PX) endPress();
  };

  const add = (hex: string) => {
    const id = core.randomUuid();
    const entry: PaletteEntry = { id, hex, name: nextColorName(project.palette) };
    editor.getState().addColor(entry, selected.map((o) => o.id));
    if (selected.length === 0) view.getState().setFreehandColorId(id);
  };

  return (
    <div className="props-swatches" role="group" aria-label={translate('props.color')}>
      {project.palette.map((entry) => {
        const label = core.threadLabel(entry) || entry.name;
        return (
          <span key={entry.id} className="props-swatch-wrap">
            <button
              type="button"
              className={`swatch props-swatch${entry.id === active ? ' active' : ''}`}
              style={{ background: entry.hex }}
              title={touch ? undefined : label}
              aria-label={label}
              aria-pressed={entry.id === active}
              onPointerDown={(event) => onPointerDown(event, entry.id)}
              onPointerMove={onPointerMove}
              onPointerUp={endPress}
              onPointerCancel={endPress}
              onContextMenu={(event) => touch && event.preventDefault()}
              onClick={() => choose(entry.id)}
            />
            {!touch && removable.has(entry.id) && (
              <button
                type="button"
                className="props-swatch-remove"
                title={translate('palette.remove')}
                aria-label={translate('palette.remove')}
                onClick={() => editor.getState().removeColor(entry.id)}
              >
                ×
              </button>
            )}
            {menuFor === entry.id && (
              <div className="menu-popup props-swatch-menu" role="menu" onPointerLeave={() => setMenuFor(null)}>
                <button
                  type="button"
                  role="menuitem"
                  className="menu-item danger"
                  onClick={() => {
                    setMenuFor(null);
                    editor.getState().removeColor(entry.id);
                  }}
                >
                  {translate('palette.remove')}
                </button>
              </div>
            )}
          </span>
        );
      })}
      <button
        type="button"
        className={`tool-btn props-swatch-tool${tool === 'eyedropper' ? ' active' : ''}`}
        title={translate('tool.eyedropper')}
        aria-label={translate('tool.eyedropper')}
        aria-pressed={tool === 'eyedropper'}
        onClick={() => editor.getState().setTool(tool === 'eyedropper' ? 'select' : 'eyedropper')}
      >
        <EyedropperGlyph />
      </button>
      <PaletteAddButton onAdd={add} stores={{ editor, view, stitchFiles, colourPick }} />
    </div>
  );
}

function EyedropperGlyph() {
  return (
    <svg className="icon" width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M10.5 2.5l3 3-1.5 1.5-3-3z" />
      <path d="M9 4l3 3-6 6H3v-3z" />
    </svg>
  );
}
