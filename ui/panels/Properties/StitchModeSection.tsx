import type { ComponentType } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { SectionHeading, useSectionOpen } from '../../controls/SectionHeading';
import { SwitchField } from '../../controls/Switch';
import { type MessageKey, translate } from '../../messages/i18n';
import { settingsStore } from '../../model/settings/settings-store';
import type { DesignObject } from '../../model/project';
import type { StitchMode, StitchParams } from '../../model/stitch-params';
import { useShellContext } from '../../window/shell-context';
import { type ParamsChange, applyParams, changedParams, chooseMode, freshParams, setStopAfter, setTrimAfter } from './panel-edits';
import { type TrimChoice, commonMode, commonTrim, hasOriginalStitches, offeredModes, stopTarget } from './selection';

/** What a mode's section gets: the selected objects of that mode and how to change them. */
export interface ModeSectionProps {
  readonly objects: readonly DesignObject[];
  /** Merges the change into every object's params: one commit. */
  readonly apply: (change: ParamsChange | ((o: DesignObject) => ParamsChange)) => void;
  /** Whether the section may patch objects beyond their params (the properties panel may, the object list may not). */
  readonly canPatch: boolean;
  /** False where the objects are not on the canvas (a stitch file's live blocks), so no canvas tool can reach them. */
  readonly onCanvas?: boolean;
}

export type ModeSections = Partial<Record<StitchMode, ComponentType<ModeSectionProps>>>;

export type TrimRow = 'shown' | 'hidden';

export interface StitchModeSectionProps {
  readonly objects: readonly DesignObject[];
  readonly modes?: readonly StitchMode[];
  readonly sections: ModeSections;
  /** Sections of their own that follow the mode section for a mode. */
  readonly after?: ModeSections;
  /** Patches whole objects: mode switches keep the other modes' params, and the stop and trim rows show. */
  readonly canPatch: boolean;
  readonly trimRow?: TrimRow;
  /** Where new params go instead of the editor's objects, such as a stitch document's live blocks. */
  readonly onParams?: (list: readonly { id: string; params: StitchParams }[]) => void;
}

const TRIMS: readonly { value: TrimChoice; label: MessageKey }[] = [
  { value: 'auto', label: 'trim.auto' },
  { value: 'trim', label: 'trim.trim' },
  { value: 'jump', label: 'trim.jump' },
];

const modeLabel = (mode: StitchMode, redwork: boolean): string =>
  translate(mode === 'running' && redwork ? 'lines.mode.redwork' : (`mode.${mode}` as MessageKey));

/** The stitch mode of the objects, the section of their common mode and what follows each object. */
export function StitchModeSection({ objects, modes, sections, after = {}, canPatch, trimRow = 'shown', onParams }: StitchModeSectionProps) {
  const { editor, core } = useShellContext();
  const palette = useStore(editor, (s) => s.project.palette);
  const open = useSectionOpen('props-mode');
  const mode = commonMode(objects);
  const offered = (modes ?? offeredModes(objects)).filter((m) => m !== 'ith' || offeredModes(objects).includes('ith'));
  const allOriginal = objects.every(hasOriginalStitches);
  const anyOriginal = objects.some(hasOriginalStitches);
  const redwork = objects.every((o) => o.params.mode === 'running' && o.params.route === 'redwork');
  const Section = mode ? sections[mode] : undefined;
  const After = mode && !allOriginal ? after[mode] : undefined;
  const singleIthOnly = mode === 'ith' && objects.length !== 1;
  const apply: ModeSectionProps['apply'] = (change) => (onParams ? onParams(changedParams(objects, change)) : applyParams(editor, objects, change));

  const choose = (next: StitchMode) => {
    const settings = settingsStore.getState();
    const fresh = (o: DesignObject) => freshParams(core, settings, next, o, palette);
    // A remembered in-the-hoop record without openings gets the path's own.
    const taken = (o: DesignObject, params: StitchParams) => (params.mode === 'ith' ? core.withAutoOpening(o.path, params) : params);
    if (canPatch) chooseMode(editor, objects, next, fresh, taken);
    else {
      const list = objects.filter((o) => o.params.mode !== next).flatMap((o) => {
        const params = fresh(o);
        return params ? [{ id: o.id, params }] : [];
      });
      if (onParams) onParams(list);
      else editor.getState().updateParamsMany(list);
    }
  };

  const stop = canPatch ? stopTarget(objects) : null;
  const trim = commonTrim(objects);
  const showTrim = canPatch && trimRow === 'shown' && mode !== null && mode !== 'none' && !objects.some((o) => o.params.mode === 'ith');

  return (
    <>
    <section className="panel-section props-mode">
      <SectionHeading id="props-mode">{translate('props.mode')}</SectionHeading>
      {open && (
        <>
          <FieldRow label={translate('props.mode')}>
            <select
              aria-label={translate('props.mode')}
              value={mode ?? ''}
              disabled={anyOriginal}
              onChange={(event) => choose(event.target.value as StitchMode)}
            >
              {mode === null && (
                <option value="" disabled>
                  {translate('props.mixed')}
                </option>
              )}
              {offered.map((m) => (
                <option key={m} value={m}>
                  {allOriginal ? translate('fonts.originalStitches') : modeLabel(m, redwork)}
                </option>
              ))}
            </select>
          </FieldRow>
          {allOriginal && <p className="hint">{translate('fonts.originalHint')}</p>}
          {mode === 'none' && <p className="hint">{translate('props.noneHint')}</p>}
          {Section && !allOriginal && !singleIthOnly && <Section objects={objects} apply={apply} canPatch={canPatch} onCanvas={!onParams} />}
          {stop && (
            <SwitchField
              label={translate(objects.length === 1 ? 'object.stopAfter' : 'object.stopAfterSelection')}
              info={translate('object.stopAfterInfo', { name: stop.name })}
              checked={stop.stopAfter === true}
              onChange={(on) => setStopAfter(editor, stop.id, on)}
            />
          )}
          {showTrim && (
            <FieldRow label={translate('props.trimAfter')} info={translate('trim.hint')}>
              <select aria-label={translate('props.trimAfter')} value={trim ?? ''} onChange={(event) => setTrimAfter(editor, objects, event.target.value as TrimChoice)}>
                {trim === null && (
                  <option value="" hidden>
                    {translate('props.mixed')}
                  </option>
                )}
                {TRIMS.map((t) => (
                  <option key={t.value} value={t.value}>
                    {translate(t.label)}
                  </option>
                ))}
              </select>
            </FieldRow>
          )}
        </>
      )}
    </section>
    {After && <After objects={objects} apply={apply} canPatch={canPatch} />}
    </>
  );
}
