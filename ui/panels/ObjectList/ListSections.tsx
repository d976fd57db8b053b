import { useState } from 'react';
import { useStore } from 'zustand';
import { Icon } from '../../controls/icons';
import { translate } from '../../messages/i18n';
import type { SymmetryAxis } from '../../engine/operations/files';
import type { ShellContext } from '../../window/shell-context';
import { EyeAndLock } from './ObjectRow';
import { ObjectThumbnail } from './ObjectThumbnail';
import { readRegCollapsed, storeRegCollapsed } from './list-storage';

/** The registration marks below the rows, collapsed unless opened. */
export function RegistrationSection({ context }: { context: ShellContext }) {
  const { editor } = context;
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const [collapsed, setCollapsed] = useState(() => readRegCollapsed(localStorage));
  const marks = project.objects.filter((o) => o.registration);
  if (marks.length === 0) return null;
  // Marks are stitched in the thread of the first object that stitches.
  const first = project.objects.find((o) => !o.registration && o.visible);
  const colour = project.palette.find((c) => c.id === (first ?? marks[0]!).colorId)?.hex ?? '#888';
  const toggleSection = () => {
    storeRegCollapsed(localStorage, !collapsed);
    setCollapsed(!collapsed);
  };
  return (
    <section className="objlist-section">
      <h3 className="objlist-section-head">
        <button type="button" className="section-toggle" aria-expanded={!collapsed} onClick={toggleSection}>
          <span className="caret">▾</span> {translate('objlist.regHeading')} ({marks.length})
        </button>
      </h3>
      {!collapsed &&
        marks.map((mark) => (
          <div
            key={mark.id}
            className={`objlist-row${selection.includes(mark.id) ? ' is-selected' : ''}${mark.visible ? '' : ' is-hidden'}`}
            data-object-id={mark.id}
            onClick={() => editor.getState().setSelection([mark.id])}
          >
            <ObjectThumbnail objects={[mark]} hex={colour} />
            <span className="objlist-name">{mark.name}</span>
            <EyeAndLock
              visible={mark.visible}
              locked={mark.locked}
              onVisible={() => editor.getState().updateObject(mark.id, { visible: !mark.visible })}
              onLock={() => editor.getState().updateObject(mark.id, { locked: !mark.locked })}
            />
          </div>
        ))}
    </section>
  );
}

/** The guides: adding the symmetry axis, and the background picture when there is one. */
export function GuideSection({ context }: { context: ShellContext }) {
  const { editor, view } = context;
  const project = useStore(editor, (s) => s.project);
  const imageSelected = useStore(editor, (s) => s.imageSelected);
  const busy = useStore(view, (s) => s.canvasBusy);
  const axes = Object.values(project.symmetryAxes ?? {}) as SymmetryAxis[];
  const hasAxis = axes.length > 0;
  const image = project.image;
  const tabId = useStore(editor, (s) => s.activeTabId);
  const symmetry = useStore(view, (s) => s.symmetryByTab[tabId]);
  const nothingSelected = useStore(editor, (s) => s.selection.length === 0);
  return (
    <section className="objlist-section">
      <h3 className="objlist-section-head objlist-guides-head">
        <span>{translate('symmetry.helpers')}</span>
        <button
          type="button"
          className="objlist-action"
          title={translate(hasAxis ? 'symmetry.singleAxis' : 'symmetry.addAxis')}
          aria-label={translate('symmetry.addAxis')}
          disabled={hasAxis || busy}
          onClick={() => editor.getState().addSymmetryAxis(translate('symmetry.axis'))}
        >
          <Icon name="mirrorH" />
        </button>
      </h3>
      {axes.map((axis) => (
        <div
          key={axis.id}
          className={`objlist-row${symmetry?.selected && symmetry.axisId === axis.id && nothingSelected ? ' is-selected' : ''}${axis.visible ? '' : ' is-hidden'}`}
          data-axis-id={axis.id}
        >
          <button
            type="button"
            className="objlist-name objlist-select"
            onClick={() => {
              editor.getState().setSelection([]);
              view.getState().setSymmetryView(tabId, { axisId: axis.id, selected: true });
            }}
          >
            {translate('symmetry.axis')}
          </button>
          <EyeAndLock
            visible={axis.visible}
            locked={axis.locked}
            titles={['symmetry.visibility', 'symmetry.lock']}
            onVisible={() => editor.getState().editSymmetryAxis(axis.id, { visible: !axis.visible })}
            onLock={() => editor.getState().editSymmetryAxis(axis.id, { locked: !axis.locked })}
          />
        </div>
      ))}
      {image && (
        <div className={`objlist-row${imageSelected ? ' is-selected' : ''}${image.visible ? '' : ' is-hidden'}`} onClick={() => editor.getState().selectImage()}>
          <span className="objlist-name">{translate('objlist.bgName')}</span>
          <EyeAndLock
            visible={image.visible}
            locked={image.locked === true}
            onVisible={() => editor.getState().updateImage({ visible: !image.visible })}
            onLock={() => editor.getState().updateImage(image.locked ? { locked: undefined } : { locked: true })}
          />
        </div>
      )}
    </section>
  );
}
