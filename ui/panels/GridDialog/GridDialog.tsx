import { useMemo, useState } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { CancelFooter, ModalShell } from '../../controls/ModalShell';
import { NumberField } from '../../controls/NumberField';
import { formatInteger, formatNumber, translate } from '../../messages/i18n';
import { useShellContext } from '../../window/shell-context';
import { GRID_DEFAULTS, gridForm } from './grid-form';
import '../dialogs.css';
import './grid-dialog.css';

const mm = (value: number) => formatNumber(value, 1);

/** Copies of the selection in a grid that fills the design's hoop; nothing changes before the button. */
export function GridDialog({ onClose }: { onClose: () => void }) {
  const { editor } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const [requested, setRequested] = useState<number>(GRID_DEFAULTS.count);
  const [spacingMm, setSpacingMm] = useState<number>(GRID_DEFAULTS.spacingMm);
  const form = useMemo(
    () => gridForm((request) => editor.getState().selectionGrid(request), requested, spacingMm),
    // The editor's answer changes with the design, its hoop and the selection.
    [editor, project, selection, requested, spacingMm],
  );
  // Less room than the count asks for lowers the count itself, not only what is shown.
  if (form.count !== requested) setRequested(form.count);
  const { layout, maximum } = form;

  const apply = () => {
    editor.getState().duplicateSelectionGrid({ count: form.count, spacingMm });
    onClose();
  };

  return (
    <ModalShell
      title={translate('grid.title')}
      onClose={onClose}
      width={460}
      closeOnBackdrop={false}
      footer={
        <CancelFooter
          onCancel={onClose}
          label={translate('grid.apply', { n: formatInteger(layout?.count ?? 0) })}
          onPrimary={apply}
          disabled={!form.canApply}
        />
      }
    >
      {form.items === 0 ? (
        <p className="grid-hint">{translate('grid.noSelection')}</p>
      ) : (
        <div className="grid-form">
          <FieldRow label={translate('grid.count')}>
            <NumberField
              label={translate('grid.count')}
              value={form.count}
              min={1}
              max={Math.max(1, maximum)}
              step={1}
              digits={0}
              onCommit={(value) => setRequested(Math.max(1, Math.round(value)))}
            />
          </FieldRow>
          <FieldRow label={translate('grid.spacing')}>
            <NumberField
              label={translate('grid.spacing')}
              value={spacingMm}
              min={0}
              max={100}
              step={0.1}
              digits={1}
              onCommit={(value) => setSpacingMm(Math.round(value * 10) / 10)}
            />
          </FieldRow>
          {maximum < 2 ? (
            <p className="dialog-alert" role="alert">
              {translate('grid.noRoom')}
            </p>
          ) : (
            <div className="grid-max">
              <strong className="grid-max-value">{formatInteger(maximum)}</strong>
              <span>
                {translate('grid.max', { mm: mm(spacingMm), hw: mm(project.hoop.widthMm), hh: mm(project.hoop.heightMm) })}
              </span>
              {form.count < maximum && (
                <button type="button" className="grid-use-max" onClick={() => setRequested(maximum)}>
                  {translate('grid.useMax')}
                </button>
              )}
            </div>
          )}
          {layout && maximum >= 2 && (
            <p className="grid-size">
              {translate('grid.size', {
                cols: formatInteger(layout.cols),
                rows: formatInteger(layout.rows),
                w: mm(layout.widthMm),
                h: mm(layout.heightMm),
              })}
            </p>
          )}
        </div>
      )}
    </ModalShell>
  );
}
