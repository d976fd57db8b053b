import { useState } from 'react';
import { SectionHeading, useSectionOpen } from '../../controls/SectionHeading';
import { formatFieldNumber } from '../../controls/number-text';
import { type MessageKey, translate } from '../../messages/i18n';
import type { FillParams } from '../../model/stitch-params';
import { useShellContext } from '../../window/shell-context';
import type { ModeSectionProps } from './StitchModeSection';
import { FILL_FIELDS } from './field-specs';
import { MAX_PRESET_NAME, type PullCompPreset, pageStorage, readPresets, storePresets } from './pull-comp-presets';
import { SpecField } from './section-controls';

const presetLabel = (p: PullCompPreset) => (p.builtin ? translate(p.name as MessageKey) : p.name);

/** How much wider than drawn the fill is stitched, with fabric presets to choose from and to save. */
export function PullCompSection({ objects, apply }: Pick<ModeSectionProps, 'objects' | 'apply'>) {
  const { core } = useShellContext();
  const open = useSectionOpen('props-pull-comp');
  const [presets, setPresets] = useState(() => readPresets(pageStorage()));
  const [name, setName] = useState('');
  const first = objects[0]!.params as FillParams;
  const contour = first.pattern === 'contour';
  const pct = first.pullCompPct ?? 0;

  const keep = (next: PullCompPreset[]) => {
    setPresets(next);
    storePresets(pageStorage(), next);
  };
  const save = () => {
    const trimmed = name.trim();
    if (trimmed === '') return;
    keep([...presets, { id: core.randomUuid(), name: trimmed, mm: first.pullCompMm, pct }]);
    setName('');
  };

  return (
    <section className="panel-section props-pullcomp">
      <SectionHeading id="props-pull-comp" info={translate('pullcomp.hint')}>
        {translate('param.pullComp')}
      </SectionHeading>
      {open && (
        <>
          <SpecField spec={FILL_FIELDS.pullComp} value={first.pullCompMm} onCommit={(mm) => apply({ pullCompMm: mm })} />
          {!contour && <SpecField spec={FILL_FIELDS.pullCompPct} value={pct} onCommit={(p) => apply({ pullCompPct: p })} />}
          <span className="props-subhead">{translate('pullcomp.presetsLabel')}</span>
          {presets.length === 0 ? (
            <p className="hint">{translate('pullcomp.empty')}</p>
          ) : (
            <span className="props-chips">
              {presets.map((p) => (
                <span key={p.id} className="props-chip">
                  <button
                    type="button"
                    className="props-chip-apply"
                    title={`${formatFieldNumber(p.mm, 2)} mm · ${formatFieldNumber(p.pct, 1)} %`}
                    onClick={() => apply(contour ? { pullCompMm: p.mm } : { pullCompMm: p.mm, pullCompPct: p.pct })}
                  >
                    {presetLabel(p)}
                  </button>
                  <button type="button" className="props-chip-remove" title={translate('pullcomp.delete')} aria-label={translate('pullcomp.delete')} onClick={() => keep(presets.filter((q) => q.id !== p.id))}>
                    ×
                  </button>
                </span>
              ))}
            </span>
          )}
          <span className="props-preset-save">
            <input
              type="text"
              maxLength={MAX_PRESET_NAME}
              placeholder={translate('pullcomp.namePlaceholder')}
              aria-label={translate('pullcomp.namePlaceholder')}
              value={name}
              onChange={(event) => setName(event.target.value)}
              onKeyDown={(event) => event.key === 'Enter' && save()}
            />
            <button type="button" className="btn" disabled={name.trim() === ''} onClick={save}>
              {translate('pullcomp.save')}
            </button>
          </span>
        </>
      )}
    </section>
  );
}
