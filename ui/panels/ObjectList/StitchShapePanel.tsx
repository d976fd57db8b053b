// The shape properties of a stitch document's live blocks: the stitch
// parameters of the selected blocks' design objects, each change restitched
// in the worker as one undo step of the document. Docked it is a collapsible
// section of the sidebar; detached it floats where the user left it, which
// web storage keeps across runs.
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { SectionHeading, useSectionOpen } from '../../controls/SectionHeading';
import { Icon } from '../../controls/icons';
import { failureReason } from '../../canvas/FailurePanel';
import { translate } from '../../messages/i18n';
import type { StitchDoc } from '../../engine/operations/files';
import { FloatingPanel } from '../../controls/FloatingPanel';
import { useShellContext } from '../../window/shell-context';
import { MODE_SECTIONS, MODE_SECTIONS_AFTER } from '../Properties/mode-sections';
import { StitchModeSection } from '../Properties/StitchModeSection';
import { readShapePanelFloat, readShapePanelPos, storeShapePanelFloat, storeShapePanelPos } from './list-storage';
import './object-list.css';
import { LIVE_MODES, type ShapePanelView, type ShapeWork, liveEditsOf, shapePanelView, shapeWork } from './stitch-shape';

export const SHAPE_PANEL_ID = 'stitch-shape';

interface ShapePanelPlace {
  readonly floating: boolean;
  readonly pos: { readonly x: number; readonly y: number };
  setFloating(floating: boolean): void;
  setPos(x: number, y: number): void;
}

/** Whether the panel floats and where: shared by its docked and floating places, read from web storage once. */
export const shapePanelPlace = createStore<ShapePanelPlace>()((set) => ({
  floating: typeof localStorage === 'undefined' ? false : readShapePanelFloat(localStorage),
  pos: typeof localStorage === 'undefined' ? { x: 90, y: 130 } : readShapePanelPos(localStorage),
  setFloating: (floating) => {
    storeShapePanelFloat(localStorage, floating);
    set({ floating });
  },
  setPos: (x, y) => {
    storeShapePanelPos(localStorage, { x, y });
    set({ pos: { x, y } });
  },
}));

/** The panel's content for the front stitch document, or null when it is not shown. */
function useShapeView(): { view: ShapePanelView; doc: StitchDoc } | null {
  const { stitchFiles } = useShellContext();
  const tab = useStore(stitchFiles, (s) => s.active());
  const busy = useStore(stitchFiles, (s) => s.liveWorkBusy);
  const error = useStore(stitchFiles, (s) => s.liveWorkError);
  const diagnostic = useStore(stitchFiles, (s) => s.liveWorkDiagnostic);
  if (!tab) return null;
  const view = shapePanelView(tab.doc, tab.selectedIds, shapeWork(busy, error, diagnostic));
  return view && { view, doc: tab.doc };
}

/** The docked section, in the sidebar while a stitch-file tab is in front and the panel does not float. */
export function StitchShapeSection() {
  const shown = useShapeView();
  const floating = useStore(shapePanelPlace, (s) => s.floating);
  const open = useSectionOpen(SHAPE_PANEL_ID);
  if (!shown || floating) return null;
  return (
    <section className="panel-section stitch-shape" aria-label={translate('stitch.shapeParams')}>
      <div className="stitch-shape-head">
        <SectionHeading id={SHAPE_PANEL_ID}>{translate('stitch.shapeParams')}</SectionHeading>
        <button
          type="button"
          className="sidebar-detach"
          title={translate('objlist.detach')}
          aria-label={translate('objlist.detach')}
          onClick={() => shapePanelPlace.getState().setFloating(true)}
        >
          {/* The detach glyph is missing from the fonts these systems ship; the icon stands for it. */}
          <Icon name="detach" />
        </button>
      </div>
      {open && <ShapePanelBody {...shown} />}
    </section>
  );
}

/** The floating panel, over the stitch-file view, while the panel floats. */
export function StitchShapeFloating() {
  const shown = useShapeView();
  const place = useStore(shapePanelPlace);
  if (!shown || !place.floating) return null;
  return (
    <FloatingPanel
      id={SHAPE_PANEL_ID}
      label={translate('stitch.shapeParams')}
      position={place.pos}
      onPositionChange={(x, y) => place.setPos(x, y)}
      onDock={() => place.setFloating(false)}
      bodyMarker={SHAPE_PANEL_ID}
    >
      <ShapePanelBody {...shown} />
    </FloatingPanel>
  );
}

function ShapePanelBody({ view, doc }: { view: ShapePanelView; doc: StitchDoc }) {
  const { stitchFiles } = useShellContext();
  return (
    <div className="stitch-shape-body">
      <WorkLine work={view.work} doc={doc} />
      {view.kind === 'hint' ? (
        <p className="hint">{translate('stitch.shapeParamsHint')}</p>
      ) : (
        <StitchModeSection
          objects={view.objects}
          modes={LIVE_MODES}
          sections={MODE_SECTIONS}
          after={MODE_SECTIONS_AFTER}
          canPatch={false}
          trimRow="hidden"
          onParams={(list) => {
            const edits = liveEditsOf(view.objects, list);
            if (edits.length > 0) void stitchFiles.getState().editLiveBlocks(edits);
          }}
        />
      )}
    </div>
  );
}

/** How the last restitch stands: running, overtaken by a change, or failed with where. */
function WorkLine({ work, doc }: { work: ShapeWork; doc: StitchDoc }) {
  if (work.kind === 'idle') return null;
  if (work.kind === 'busy') {
    return (
      <p className="hint stitch-shape-busy" role="status">
        {translate('preview.compiling')}
      </p>
    );
  }
  if (work.kind === 'stale') return <p className="stitch-shape-error" role="alert">{translate('redwork.stale')}</p>;
  if (!work.diagnostic) return <p className="stitch-shape-error" role="alert">{translate('redwork.liveFailed')}</p>;
  const index = doc.blocks.findIndex((b) => b.id === work.diagnostic!.objectId);
  const block = doc.blocks[index];
  const name = block ? (block.name ?? block.source?.object.name ?? translate('compute.numberedObject', { n: index + 1 })) : (work.diagnostic.objectName ?? translate('compute.noObject'));
  return (
    <div className="ss-failure-panel stitch-shape-failure" role="alert">
      <strong className="ss-failure-title">{translate('compute.failed')}</strong>
      <span className="ss-failure-object">{name}</span>
      <span>{failureReason({ diagnostic: work.diagnostic }, work.message)}</span>
    </div>
  );
}
