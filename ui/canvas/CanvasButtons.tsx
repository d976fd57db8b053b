// The column of view buttons on the canvas's right edge.
import { useStore } from 'zustand';
import type { ViewStore } from '../editor/view-store';
import { translate } from '../messages/i18n';

export interface ButtonSpec {
  readonly id: string;
  readonly on: boolean;
  readonly title: string;
  readonly glyph: string;
  readonly act: () => void;
}

/** How many buttons the column holds; buttons placed below it start after them. */
export const CANVAS_BUTTON_COUNT = 6;

export function CanvasButtons({ view, onFit, onRotate }: { view: ViewStore; onFit: () => void; onRotate: () => void }) {
  const v = useStore(view);
  const quarters = v.rotationQuarters;
  const buttons: ButtonSpec[] = [
    { id: 'dark', on: v.darkCanvas, title: translate(v.darkCanvas ? 'editor.darkBg.off' : 'editor.darkBg.on'), glyph: '◐', act: () => v.setDarkCanvas(!v.darkCanvas) },
    { id: 'stitches', on: v.stitchView, title: translate(v.stitchView ? 'editor.stitchview.hide' : 'editor.stitchview.show'), glyph: '⋯', act: () => v.setStitchView(!v.stitchView) },
    { id: 'fit', on: false, title: translate('editor.resetView'), glyph: '⤢', act: onFit },
    { id: 'rotate', on: quarters !== 0, title: translate('editor.rotateView.step', { deg: ((4 - quarters) % 4) * 90 }), glyph: '↺', act: onRotate },
    { id: 'dim', on: v.dimObjects, title: translate(v.dimObjects ? 'editor.dim.hide' : 'editor.dim.show'), glyph: '◌', act: () => v.setDimObjects(!v.dimObjects) },
    { id: 'snap', on: v.snapEnabled, title: translate(v.snapEnabled ? 'editor.snap.disable' : 'editor.snap.enable'), glyph: '⊕', act: () => v.setSnapEnabled(!v.snapEnabled) },
  ];
  return (
    <>
      {buttons.map((b, i) => (
        <ColumnButton key={b.id} button={b} top={8 + 32 * i} />
      ))}
    </>
  );
}

/** One 26 px button of the column, pressed while on. */
export function ColumnButton({ button: b, top }: { button: ButtonSpec; top: number }) {
  return (
    <button
      type="button"
      className={b.on ? 'ss-grid-btn is-active' : 'ss-grid-btn'}
      data-button={b.id}
      style={{ top }}
      aria-pressed={b.on}
      title={b.title}
      aria-label={b.title}
      onClick={b.act}
    >
      {b.glyph}
    </button>
  );
}
