import { useState } from 'react';
import { useStore } from 'zustand';
import { Icon, type IconName } from '../controls/icons';
import {
  type Action,
  actionAbout,
  actionHandoff,
  actionHelp,
  actionNew,
  actionOpen,
  actionSave,
  actionSaveAs,
  actionSettings,
  actionShortcuts,
  actionTestDonut,
  actionTestMatrix,
} from '../actions';
import { notAvailable } from '../actions/not-available';
import { clearRecents, openRecent, readRecents } from '../documents/recent-designs';
import { isNativeHost, isTouchPrimary } from '../host/platform';
import { translate } from '../messages/i18n';
import { hoopDisplayName, settingsStore } from '../model/settings/settings-store';
import { StitchResizeDialog } from '../panels/StitchResizeDialog/StitchResizeDialog';
import { Menu, type MenuItem, withDividers } from './Menu';
import { actionItem, designEditItems, exportItems } from './menu-items';
import { stitchEditItems } from './stitch-edit-items';
import { toolbarCancel, toolbarDelete, useToolbarSelection } from './toolbar-commands';
import { TouchConfirmButton } from '../controls/TouchConfirmButton';
import { type ShellContext, useShellContext } from '../window/shell-context';

function fileItems(context: ShellContext): MenuItem[] {
  const item = (action: Action) => actionItem(context, action);
  // The front stitch document is about to change while its blocks are stitched: nothing of it leaves meanwhile.
  const { activeId, liveWorkBusy } = context.stitchFiles.getState();
  const held = (action: Action) => actionItem(context, action, { disabled: activeId !== null && liveWorkBusy });
  return withDividers([
    item(actionNew),
    item(actionOpen),
    ...(isNativeHost() ? [held(actionHandoff)] : []),
    held(actionSave),
    held(actionSaveAs),
    null,
    item(actionTestDonut),
    item(actionTestMatrix),
    item(actionSettings),
    item(actionShortcuts),
    item(actionHelp),
    item(actionAbout),
    ...recentItems(context),
  ]);
}

// The recent designs open as new tabs without a file; the first entry carries the divider.
function recentItems(context: ShellContext): (Omit<MenuItem, 'dividerBefore'> | null)[] {
  const recents = readRecents(context.storage);
  if (recents.length === 0) return [];
  return [
    null,
    ...recents.map((recent, i) => ({
      key: `recent-${i}`,
      label: { text: recent.name },
      onSelect: () => openRecent(context, recent.content, recent.name),
    })),
    { key: 'recent-clear', label: 'toolbar.clearRecent' as const, onSelect: () => clearRecents(context.storage) },
  ];
}

function importItems(context: ShellContext): MenuItem[] {
  const later = () => notAvailable(context);
  return [
    { key: 'image', label: 'toolbar.importImage', onSelect: later },
    { key: 'svg', label: 'toolbar.importSvg', onSelect: later },
    { key: 'dxf', label: 'toolbar.importDxf', onSelect: later },
  ];
}

function ToolButton({ icon, title, onClick, disabled, danger }: { icon: IconName; title: string; onClick: () => void; disabled?: boolean; danger?: boolean }) {
  return (
    <button type="button" className={`toolbar-btn${danger ? ' danger' : ''}`} title={title} aria-label={title} disabled={disabled} onClick={onClick}>
      <Icon name={icon} />
    </button>
  );
}

/** The bar across the top of the editor window. */
export function Toolbar() {
  const context = useShellContext();
  const { editor, stitchFiles, view } = context;
  const state = useStore(editor);
  const stitchTab = useStore(stitchFiles, (s) => s.activeId !== null);
  // In a stitch-file tab undo and redo follow that document's own history.
  const stitchUndo = useStore(stitchFiles, (s) => (s.active()?.past.length ?? 0) > 0);
  const stitchRedo = useStore(stitchFiles, (s) => (s.active()?.future.length ?? 0) > 0);
  const liveCalc = useStore(view, (s) => s.liveCalc);
  const showPause = useStore(settingsStore, (s) => s.showCalcPause);
  const exporting = useStore(context.exportPhase, (s) => s.phase !== null);
  // An open Export menu greys out as soon as the stitch tab's live work starts.
  useStore(stitchFiles, (s) => s.liveWorkBusy);
  const touch = isTouchPrimary();
  // The blocks the resize dialog works on, while it is open.
  const [resizing, setResizing] = useState<readonly string[] | null>(null);
  const commands = useToolbarSelection(context);

  return (
    <header className="toolbar">
      <strong className="toolbar-brand">{translate('app.title')}</strong>
      <span className="toolbar-sep" />
      <Menu label="toolbar.file" items={() => fileItems(context)} />
      <Menu
        label="toolbar.edit"
        items={() => (stitchTab ? stitchEditItems(context, () => setResizing(stitchFiles.getState().active()?.selectedIds ?? [])) : designEditItems(context))}
      />
      <span className="toolbar-sep" />
      <Menu label="toolbar.import" items={() => importItems(context)} />
      <Menu label="toolbar.export" items={() => exportItems(context, stitchTab, exporting)} />
      <span className="toolbar-sep" />
      <ToolButton icon="undo" title={translate('toolbar.undoTitle')} disabled={stitchTab ? !stitchUndo : !state.canUndo()} onClick={() => state.routeUndo()} />
      <ToolButton icon="redo" title={translate('toolbar.redoTitle')} disabled={stitchTab ? !stitchRedo : !state.canRedo()} onClick={() => state.routeRedo()} />
      <ToolButton
        icon="cancel"
        title={translate('toolbar.cancel') + (touch ? '' : ' (Esc)')}
        disabled={!commands.canCancel}
        onClick={() => toolbarCancel(context)}
      />
      <ToolButton
        icon="delete"
        danger
        title={translate('toolbar.deleteSel') + (touch ? '' : ` (${translate('toolbar.deleteKey')})`)}
        disabled={!commands.canDelete}
        onClick={() => toolbarDelete(context)}
      />
      <TouchConfirmButton />
      <span className="toolbar-spacer" />
      {!stitchTab && (
        <>
          {showPause && (
            <button
              type="button"
              className={`toolbar-pause${liveCalc ? '' : ' is-paused'}`}
              title={translate(liveCalc ? 'toolbar.calcPause' : 'toolbar.calcResume')}
              aria-pressed={!liveCalc}
              onClick={() => view.getState().setLiveCalc(!liveCalc)}
            >
              <Icon name={liveCalc ? 'pause' : 'resume'} />
              <span>{translate(liveCalc ? 'toolbar.calcPauseLabel' : 'toolbar.calcResumeLabel')}</span>
            </button>
          )}
          <button type="button" className="hoop-btn" title={translate('toolbar.hoopTooltip')} onClick={() => context.openDialog({ kind: 'hoop' })}>
            <Icon name="design" />
            <span>{hoopDisplayName(state.project.hoop.name)}</span>
          </button>
        </>
      )}
      {stitchTab && resizing && <StitchResizeDialog core={context.core} stitchFiles={stitchFiles} ids={resizing} onClose={() => setResizing(null)} />}
    </header>
  );
}
