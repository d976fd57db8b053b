// What each side panel shows, docked or floating. A panel without an entry
// here shows an empty body until its content is built.
import type { ComponentType } from 'react';
import { useStore } from 'zustand';
import { CheckPanel } from '../panels/CheckPanel/CheckPanel';
import { DesignPanel } from '../panels/DesignPanel/DesignPanel';
import { ObjectListPanel } from '../panels/ObjectList/ObjectListPanel';
import { StitchShapeSection } from '../panels/ObjectList/StitchShapePanel';
import { PreviewNotices, PreviewPanel } from '../panels/PreviewPanel/PreviewPanel';
import { RehoopPanel } from '../panels/RehoopPanel/RehoopPanel';
import { PropertiesPanel, SelectionBadge } from '../panels/Properties/PropertiesPanel';
import { SymmetryPanel } from '../panels/symmetry/SymmetryPanel';
import { useShellContext } from '../window/shell-context';
import type { SidebarPanel } from './sidebar-layout';

export interface PanelParts {
  readonly Body?: ComponentType;
  /** Stands in the panel's head beside its title. */
  readonly Accessory?: ComponentType;
  /** Marks the panel's body ("objects", "preview", "fonts"), for tests and styles. */
  readonly bodyMarker?: string;
}

/**
 * The selection's properties, then the symmetry of the design; while a
 * stitch-file tab is in front, the shapes of its live blocks instead, as the
 * design and its selection are out of sight.
 */
function PropertiesBody() {
  const context = useShellContext();
  const stitchTab = useStore(context.stitchFiles, (s) => s.activeId !== null);
  if (stitchTab) return <StitchShapeSection />;
  return (
    <>
      <PropertiesPanel />
      <SymmetryPanel deps={context} />
    </>
  );
}

/** The design selection's count, not while a stitch-file tab hides the design. */
function PropertiesBadge() {
  const stitchTab = useStore(useShellContext().stitchFiles, (s) => s.activeId !== null);
  return stitchTab ? null : <SelectionBadge />;
}

/** The object list, with the shapes of a stitch document's live blocks above it while its tab is in front. */
function ObjectsBody() {
  const stitchTab = useStore(useShellContext().stitchFiles, (s) => s.activeId !== null);
  return (
    <>
      {stitchTab && <StitchShapeSection />}
      <ObjectListPanel />
    </>
  );
}

function FilmBody() {
  return (
    <div className="preview-panel">
      <PreviewNotices />
    </div>
  );
}

export const PANEL_PARTS: Readonly<Record<SidebarPanel, PanelParts>> = {
  props: { Body: PropertiesBody, Accessory: PropertiesBadge },
  objects: { Body: ObjectsBody, bodyMarker: 'objects' },
  design: { Body: DesignPanel },
  rehoop: { Body: RehoopPanel },
  preview: { Body: PreviewPanel, bodyMarker: 'preview' },
  // Until the film stage stands, its panel arms the plan and tells its state.
  film: { Body: FilmBody },
  fonts: { bodyMarker: 'fonts' },
  check: { Body: CheckPanel, bodyMarker: 'check' },
};
