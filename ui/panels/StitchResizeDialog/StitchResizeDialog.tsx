import { useMemo, useState } from 'react';
import { FieldRow } from '../../controls/FieldRow';
import { Icon } from '../../controls/icons';
import { CancelFooter, ModalShell } from '../../controls/ModalShell';
import { NumberField, NumberFieldModeContext } from '../../controls/NumberField';
import { SwitchField } from '../../controls/Switch';
import { formatFieldNumber } from '../../controls/number-text';
import type { Core } from '../../engine/core';
import type { StitchFileStore } from '../../stitch-files/stitch-file-store';
import { translate } from '../../messages/i18n';
import {
  INITIAL_RESIZE,
  type ResizeBox,
  resizeBox,
  resizeChanges,
  resizeReadout,
  withAspectLocked,
  withHeight,
  withScale,
  withWidth,
} from './resize-state';
import '../dialogs.css';

export interface StitchResizeDialogProps {
  readonly core: Pick<Core, 'blockFigures'>;
  readonly stitchFiles: StitchFileStore;
  /** The blocks to resize: the selection of the front tab when the dialog opened. */
  readonly ids: readonly string[];
  readonly onClose: () => void;
}

// As the fields show them: one decimal, two for a row spacing, in the interface language.
const mm = (value: number) => formatFieldNumber(value, 1);

/** Scales the selected colour blocks of the front stitch document about their centre. */
export function StitchResizeDialog({ core, stitchFiles, ids, onClose }: StitchResizeDialogProps) {
  const blocks = useMemo(() => {
    const chosen = new Set(ids);
    return stitchFiles.getState().active()?.doc.blocks.filter((b) => chosen.has(b.id)) ?? [];
  }, [ids, stitchFiles]);
  const figures = useMemo(() => core.blockFigures(blocks.map((b) => b.stitches)), [blocks, core]);
  const box = resizeBox(figures);
  if (!box) return null;
  return <ResizeForm box={box} figures={figures} raw={blocks.some((b) => b.source === undefined)} stitchFiles={stitchFiles} ids={ids} onClose={onClose} />;
}

interface ResizeFormProps {
  readonly box: ResizeBox;
  readonly figures: ReturnType<Core['blockFigures']>;
  readonly raw: boolean;
  readonly stitchFiles: StitchFileStore;
  readonly ids: readonly string[];
  readonly onClose: () => void;
}

function ResizeForm({ box, figures, raw, stitchFiles, ids, onClose }: ResizeFormProps) {
  const [state, setState] = useState(INITIAL_RESIZE);
  const readout = resizeReadout(figures, box, state, raw);
  const lockTitle = translate(state.aspectLocked ? 'props.aspectLocked' : 'props.aspectFree');
  const apply = () => {
    if (resizeChanges(state)) {
      stitchFiles.getState().transformBlocks(ids, { kind: 'scale', fx: state.fx, fy: state.fy, center: box.center, keepDensity: state.keepDensity });
    }
    onClose();
  };
  const after = readout.after;
  return (
    <ModalShell
      title={translate('stitch.resizeTitle')}
      onClose={onClose}
      width={360}
      closeOnBackdrop={false}
      className="stitch-resize-modal"
      footer={<CancelFooter onCancel={onClose} label={translate('stitch.resizeApply')} onPrimary={apply} />}
    >
      <NumberFieldModeContext.Provider value="stepper">
        <div className="resize-grid">
          <FieldRow label={translate('stitch.resizeWidth')}>
            <NumberField
              label={translate('stitch.resizeWidth')}
              adjustable={false}
              value={box.w * state.fx}
              min={1}
              max={2000}
              step={1}
              digits={1}
              disabled={box.w === 0}
              onCommit={(value) => setState((s) => withWidth(s, value, box))}
            />
          </FieldRow>
          <button
            type="button"
            className={`tool-btn resize-lock-btn${state.aspectLocked ? ' active' : ''}`}
            aria-pressed={state.aspectLocked}
            title={lockTitle}
            aria-label={lockTitle}
            onClick={() => setState((s) => withAspectLocked(s, !s.aspectLocked))}
          >
            <Icon name={state.aspectLocked ? 'chainLinked' : 'chainBroken'} />
          </button>
          <FieldRow label={translate('stitch.resizeHeight')}>
            <NumberField
              label={translate('stitch.resizeHeight')}
              adjustable={false}
              value={box.h * state.fy}
              min={1}
              max={2000}
              step={1}
              digits={1}
              disabled={box.h === 0}
              onCommit={(value) => setState((s) => withHeight(s, value, box))}
            />
          </FieldRow>
          <FieldRow label={translate('stitch.resizeScale')} className="resize-scale">
            <NumberField
              label={translate('stitch.resizeScale')}
              value={state.fx * 100}
              min={5}
              max={1000}
              step={5}
              digits={0}
              disabled={!state.aspectLocked}
              onCommit={(value) => setState((s) => withScale(s, value))}
            />
          </FieldRow>
        </div>
      </NumberFieldModeContext.Provider>
      {raw && (
        <SwitchField
          label={translate('stitch.resizeKeepDensity')}
          checked={state.keepDensity}
          onChange={(keepDensity) => setState((s) => ({ ...s, keepDensity }))}
        />
      )}
      <p className="hint resize-original">{translate('stitch.resizeOriginal', { w: mm(box.w), h: mm(box.h) })}</p>
      {state.keepDensity ? (
        <p className="hint">{translate('stitch.resizeKeepDensityNote')}</p>
      ) : (
        <>
          {after && (
            <p className="resize-density">
              {translate('stitch.resizeDensity', { q: translate(`preview.density.${after.band}`), sp: formatFieldNumber(after.spacingMm, 2) })}
            </p>
          )}
          {raw && <p className="hint">{translate('stitch.resizeRawNote')}</p>}
          {readout.loose && (
            <p className="dialog-alert is-warning" role="alert">
              {translate('stitch.resizeLoose')}
            </p>
          )}
        </>
      )}
    </ModalShell>
  );
}
