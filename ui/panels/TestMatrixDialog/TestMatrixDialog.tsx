import { useState } from 'react';
import { FieldRow } from '../../controls/FieldRow';
import { CancelFooter, ModalShell } from '../../controls/ModalShell';
import { NumberField, NumberFieldModeContext } from '../../controls/NumberField';
import { storeSettings } from '../../editor/store/editor-env';
import { randomUuid } from '../../host/page-helpers';
import { type MessageKey, translate } from '../../messages/i18n';
import type { FillPattern, QuiltParams } from '../../model/stitch-params';
import { useShellContext } from '../../window/shell-context';
import { QUILT_PATTERNS } from '../Properties/QuiltSection';
import { MATRIX_DEFAULTS, QUILT_MAX_LENGTH_MM, type TestMatrixOptions, testMatrixObjects, withMode } from './test-matrix';
import './test-matrix-dialog.css';

const FILL_PATTERNS: readonly FillPattern[] = [
  'standard', 'brick', 'diagonal', 'random', 'lanes', 'wave', 'tile', 'crosshatch', 'contour', 'satin', 'meander', 'chevron',
];
const QUILT_STYLES: readonly QuiltParams['style'][] = ['plain', 'bean', 'double'];

type Triple = readonly [number, number, number];
type Bounds = { readonly min: number; readonly max: number; readonly digits: number };

function Select<T extends string>({ label, value, options, text, onChange }: { label: MessageKey; value: T; options: readonly T[]; text: (v: T) => string; onChange: (v: T) => void }) {
  return (
    <FieldRow label={translate(label)}>
      <select aria-label={translate(label)} value={value} onChange={(event) => onChange(event.target.value as T)}>
        {options.map((option) => (
          <option key={option} value={option}>
            {text(option)}
          </option>
        ))}
      </select>
    </FieldRow>
  );
}

/** One row of three fields, each named by the row's label and its place. */
function ValueRow({ label, values, bounds, onChange }: { label: MessageKey; values: Triple; bounds: Bounds; onChange: (values: Triple) => void }) {
  const title = translate(label);
  return (
    <div className="matrix-row">
      <span className="matrix-row-label">{title}</span>
      <div className="matrix-row-fields">
        {values.map((value, i) => (
          <NumberField
            key={i}
            label={`${title} ${i + 1}`}
            value={value}
            min={bounds.min}
            max={bounds.max}
            step={bounds.digits === 2 ? 0.05 : 0.5}
            digits={bounds.digits}
            onCommit={(next) => onChange(values.map((v, j) => (j === i ? next : v)) as unknown as Triple)}
          />
        ))}
      </div>
    </div>
  );
}

/** A new design of nine squares that tries three stitch lengths against three spacings or pattern sizes. */
export function TestMatrixDialog({ onClose }: { onClose: () => void }) {
  const { core, editor, stitchFiles } = useShellContext();
  const [options, setOptions] = useState<TestMatrixOptions>(MATRIX_DEFAULTS);
  const quilt = options.mode === 'quilt';
  const set = (patch: Partial<TestMatrixOptions>) => setOptions((current) => ({ ...current, ...patch }));

  const create = () => {
    const fresh = core.newProject({ defaultPalette: storeSettings.defaultPalette(), defaultHoop: storeSettings.defaultHoop() });
    const label = quilt ? translate(`quilt.pattern.${options.quiltPattern}`) : translate(`fill.pattern.${options.fillPattern}`);
    const objects = testMatrixObjects(options, fresh.palette[0]?.id ?? '', label, randomUuid);
    editor.getState().openProjectInNewTab({ ...fresh, designName: translate('testMatrix.designName'), objects });
    stitchFiles.getState().setActive(null);
    onClose();
  };

  return (
    <ModalShell
      title={translate('testMatrix.title')}
      onClose={onClose}
      closeOnBackdrop={false}
      footer={<CancelFooter onCancel={onClose} label={translate('testMatrix.create')} onPrimary={create} />}
    >
      <NumberFieldModeContext.Provider value="stepper">
        <p className="matrix-hint">{translate(quilt ? 'quilt.matrixHint' : 'testMatrix.hint')}</p>
        <Select
          label="props.mode"
          value={options.mode}
          options={['fill', 'quilt'] as const}
          text={(mode) => translate(`mode.${mode}`)}
          onChange={(mode) => setOptions((current) => withMode(current, mode))}
        />
        {quilt ? (
          <>
            <Select label="quilt.pattern" value={options.quiltPattern} options={QUILT_PATTERNS} text={(p) => translate(`quilt.pattern.${p}`)} onChange={(quiltPattern) => set({ quiltPattern })} />
            <Select label="quilt.style" value={options.quiltStyle} options={QUILT_STYLES} text={(s) => translate(`quilt.style.${s}`)} onChange={(quiltStyle) => set({ quiltStyle })} />
          </>
        ) : (
          <Select label="fill.patternLabel" value={options.fillPattern} options={FILL_PATTERNS} text={(p) => translate(`fill.pattern.${p}`)} onChange={(fillPattern) => set({ fillPattern })} />
        )}
        <ValueRow
          label="testMatrix.columns"
          values={options.lengths}
          bounds={{ min: 1, max: quilt ? QUILT_MAX_LENGTH_MM : 7, digits: 1 }}
          onChange={(lengths) => set({ lengths })}
        />
        {quilt ? (
          <ValueRow label="quilt.size" values={options.sizes} bounds={{ min: 1, max: 100, digits: 1 }} onChange={(sizes) => set({ sizes })} />
        ) : (
          <ValueRow label="testMatrix.rows" values={options.spacings} bounds={{ min: 0.15, max: 1, digits: 2 }} onChange={(spacings) => set({ spacings })} />
        )}
      </NumberFieldModeContext.Provider>
    </ModalShell>
  );
}
