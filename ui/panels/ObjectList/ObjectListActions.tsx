import { useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { Icon, type IconName } from '../../controls/icons';
import { inBackground } from '../../engine/background-engine';
import { currentSnapshot } from '../../engine/stitch-job-requests';
import { type AlignDirection, designAlign, designAxis } from '../../view/view-transform';
import { type MessageKey, formatInteger, translate, translateDynamic } from '../../messages/i18n';
import type { ShellContext } from '../../window/shell-context';
import { visibilityForAll } from './object-rows';

/** What the bar says after an action: a text, and whether it goes away by itself. */
export interface Caption {
  readonly text: string;
  readonly fades?: boolean;
}

function BarButton(props: { icon: IconName; label: MessageKey; title?: MessageKey; disabled?: boolean; titleText?: string; onPress(): void }) {
  const title = props.titleText ?? translate(props.title ?? props.label);
  return (
    <button type="button" className="objlist-action" title={title} aria-label={translate(props.label)} disabled={props.disabled} onClick={props.onPress}>
      <Icon name={props.icon} />
    </button>
  );
}

const ALIGN: readonly [AlignDirection, IconName][] = [
  ['left', 'alignLeft'], ['centerH', 'alignCenterH'], ['right', 'alignRight'],
  ['top', 'alignTop'], ['middle', 'alignMiddle'], ['bottom', 'alignBottom'],
];

const mm = (value: number) => formatInteger(Math.round(value));

/** The design-wide actions above the rows. */
export function ObjectListActions({ context, onCaption, onLocate }: { context: ShellContext; onCaption(caption: Caption | null): void; onLocate(): void }) {
  const { editor, view, core } = context;
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const quarters = useStore(view, (s) => s.rotationQuarters);
  const multiHoop = useStore(view, (s) => s.multiHoop);
  // The axis last distributed, so that a second press on it spaces by equal gaps.
  const lastDistribute = useRef<{ axis: 'h' | 'v'; gaps: boolean } | null>(null);

  const objects = project.objects;
  const selected = objects.filter((o) => selection.includes(o.id));
  const canUngroup = selected.some((o) => o.groupId !== undefined);
  const allLocked = objects.length === 0 || objects.every((o) => o.locked);
  const someHidden = objects.some((o) => !o.locked && !o.visible);
  const spansHoops = useMemo(() => {
    if (!multiHoop.enabled) return false;
    try {
      return core.multiHoopCells(objects, project.hoop, project.manualHoops ?? [], multiHoop).length > 1;
    } catch {
      return false;
    }
  }, [core, objects, project.hoop, project.manualHoops, multiHoop]);
  const stitched = objects.some((o) => o.visible && !o.registration && !o.bastingFrame && (o.params as { mode: string }).mode !== 'none');

  const [optimising, setOptimising] = useState(false);
  // Each candidate order is a full compile: it runs in the engine worker while the window stays free.
  const optimise = async () => {
    setOptimising(true);
    onCaption({ text: translate('preview.compiling') });
    const asked = editor.getState().project;
    try {
      const result = await inBackground(core, 'optimizeObjectOrder', asked, currentSnapshot());
      // An order worked out for a design that changed meanwhile would scramble the change.
      if (editor.getState().project !== asked) return onCaption(null);
      if (!result.changed) return onCaption({ text: translate('objlist.optimalAlready') });
      editor.getState().applyObjectOrder(result.order);
      const figures = { a: mm(result.before.travelMm), b: mm(result.after.travelMm), c: result.before.trims, d: result.after.trims };
      onCaption({ text: translate(result.repaired ? 'objlist.orderRepaired' : 'objlist.optimized', figures) });
    } catch (error) {
      onCaption({ text: failureText(error) });
    } finally {
      setOptimising(false);
    }
  };
  const sortByColour = () => {
    try {
      const result = core.sortObjectsByColor(project);
      if (result.changed) editor.getState().applyObjectOrder(result.order);
      onCaption({ text: translate(result.changed ? 'objlist.sortedByColor' : 'objlist.sortColorAlready') });
    } catch (error) {
      onCaption({ text: failureText(error) });
    }
  };
  const distribute = (seen: 'h' | 'v') => {
    const axis = designAxis(seen, quarters);
    const gaps = lastDistribute.current?.axis === axis ? !lastDistribute.current.gaps : false;
    lastDistribute.current = { axis, gaps };
    editor.getState().distributeSelection(axis, gaps ? 'gaps' : 'center');
    onCaption({ text: translate(gaps ? 'objlist.distByGaps' : 'objlist.distByCenter'), fades: true });
  };

  return (
    <div className="objlist-actions" role="toolbar" aria-label={translate('objlist.title')}>
      <BarButton icon="group" label="objlist.group" title="objlist.groupTitle" disabled={selection.length === 0} onPress={() => editor.getState().groupSelection()} />
      <BarButton icon="ungroup" label="objlist.ungroup" title="objlist.ungroupTitle" disabled={!canUngroup} onPress={() => editor.getState().ungroupSelection()} />
      <BarButton icon="locate" label="objlist.locateTitle" disabled={selection.length === 0} onPress={onLocate} />
      <BarButton
        icon="basting"
        label="objlist.bastingFrame"
        titleText={translate(spansHoops ? 'objlist.bastingFrameRehoop' : 'objlist.bastingFrameTitle')}
        disabled={!stitched || spansHoops}
        onPress={() => editor.getState().placeBastingFrame(translate('objlist.bastingFrameName'))}
      />
      <BarButton icon="optimiseOrder" label="objlist.optimize" title="objlist.optimizeTitle" disabled={objects.length < 2 || optimising} onPress={() => void optimise()} />
      <BarButton icon="sortByColour" label="objlist.sortColor" title="objlist.sortColorTitle" disabled={objects.length < 2} onPress={sortByColour} />
      <BarButton
        icon={someHidden ? 'eye' : 'eyeOff'}
        label={someHidden ? 'objlist.showAll' : 'objlist.hideAll'}
        title={someHidden ? 'objlist.showAllTitle' : 'objlist.hideAllTitle'}
        disabled={allLocked}
        onPress={() => editor.getState().updateObjectsMany(visibilityForAll(objects))}
      />
      <span className="objlist-actions-gap" />
      {ALIGN.map(([direction, icon]) => (
        <BarButton
          key={direction}
          icon={icon}
          label={`objlist.align.${direction}` as MessageKey}
          disabled={selection.length < 2}
          onPress={() => editor.getState().alignSelection(designAlign(direction, quarters))}
        />
      ))}
      <BarButton icon="spread" label="spread.title" disabled={selection.length < 2 || !context.sessions} onPress={() => context.sessions?.spread.getState().open()} />
      <BarButton icon="distributeH" label="objlist.distH" disabled={selection.length < 3} onPress={() => distribute('h')} />
      <BarButton icon="distributeV" label="objlist.distV" disabled={selection.length < 3} onPress={() => distribute('v')} />
    </div>
  );
}

/** An engine error carries its message key as its message; anything else is the plain failure. */
function failureText(error: unknown): string {
  const message = error instanceof Error ? error.message : '';
  return /^[a-z][\w-]*(\.[\w-]+)+$/i.test(message) ? translateDynamic(message) : translate('compute.failed');
}
