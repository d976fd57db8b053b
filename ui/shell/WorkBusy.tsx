import { useEffect, useState } from 'react';
import { useStore } from 'zustand';
import { translate } from '../messages/i18n';
import { useShellContext } from '../window/shell-context';

/** A computation shows only after it has run this long, so quick ones do not flicker. */
const COMPUTE_SHOWN_AFTER_MS = 500;

/** The busy indicator over the canvas: while a tab loads, and while a long computation runs. */
export function WorkBusy() {
  const { view, stitchFiles } = useShellContext();
  const viewBusy = useStore(view, (s) => s.workBusy);
  // A stitch-file tab computes in the worker while its blocks are stitched from their shapes.
  const stitching = useStore(stitchFiles, (s) => s.activeId !== null && s.liveWorkBusy);
  const busy = viewBusy ?? (stitching ? 'compute' : null);
  const [computeShown, setComputeShown] = useState(false);
  useEffect(() => {
    if (busy !== 'compute') return setComputeShown(false);
    const timer = setTimeout(() => setComputeShown(true), COMPUTE_SHOWN_AFTER_MS);
    return () => clearTimeout(timer);
  }, [busy]);
  const state = busy === 'load' ? 'load' : busy === 'compute' && computeShown ? 'compute' : null;
  if (!state) return null;
  return (
    <div className="work-busy" role="status" aria-live="polite">
      <span className="work-busy-spin" aria-hidden="true" />
      <span>
        {translate(state === 'load' ? 'files.loading' : 'preview.compiling')}
        <small>{translate('busy.wait')}</small>
      </span>
    </div>
  );
}
