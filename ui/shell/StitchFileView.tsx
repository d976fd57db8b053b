// The stitch-file tab in front: its colour blocks listed in sewing order
// (stitch-blocks/) beside the stitches drawn without a hoop (the canvas and
// its tools are in stitch-canvas/), and the preview that plays them
// (stitch-preview/).
import { useStore } from 'zustand';
import { BlockPanel } from './stitch-blocks/BlockPanel';
import { WorkBusy } from './WorkBusy';
import { StitchShapeFloating } from '../panels/ObjectList/StitchShapePanel';
import { StitchPreviewPane } from './stitch-preview/StitchPreviewPane';
import { useShellContext } from '../window/shell-context';
import { StitchCanvas } from './stitch-canvas/StitchCanvas';
import './stitch-file-view.css';

export function StitchFileView() {
  const { stitchFiles } = useShellContext();
  const tab = useStore(stitchFiles, (s) => s.active());
  const busy = useStore(stitchFiles, (s) => s.liveWorkBusy);
  if (!tab) return <section className="stitch-file-view canvas-wrap" />;
  const select = (ids: readonly string[]) => stitchFiles.getState().setSelection(ids);
  return (
    <section className="stitch-file-view canvas-wrap" data-stitch-tab={tab.id}>
      <BlockPanel stitchFiles={stitchFiles} />
      <StitchCanvas key={tab.id} blocks={tab.doc.blocks} selected={tab.selectedIds} busy={busy} />
      <StitchPreviewPane key={`preview-${tab.id}`} blocks={tab.doc.blocks} selected={tab.selectedIds} onJumpInto={({ id }) => select([id])} />
      <WorkBusy />
      <StitchShapeFloating />
    </section>
  );
}
