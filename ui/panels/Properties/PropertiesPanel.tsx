import { useRef, useState } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { InfoDot } from '../../controls/InfoDot';
import { EditIdentityContext } from '../../controls/NumberField';
import { SectionHeading, useSectionOpen } from '../../controls/SectionHeading';
import { formatInteger, translate } from '../../messages/i18n';
import { BackgroundImageSection } from '../DesignPanel/BackgroundImageSection';
import type { DesignObject } from '../../model/project';
import { useShellContext } from '../../window/shell-context';
import { ArrangementsSection, PatternSection, TextPathSection } from './GeneratorSections';
import { PositionObjectInfo } from './PositionCompensation';
import { ShapeSection } from './ShapeSection';
import type { ShapeSpec } from '../../engine/operations/files';
import { StitchModeSection } from './StitchModeSection';
import { SwatchRow } from './SwatchRow';
import { TransformSection } from './TransformSection';
import { MODE_SECTIONS, MODE_SECTIONS_AFTER } from './mode-sections';
import { editIdentity, isMark, selectedObjects, sharedGenerator, unlockedBounds } from './selection';
import './properties.css';

/**
 * The sidebar's properties panel: what can be edited about the selection.
 * The background image when it is selected, the colour of new objects when
 * nothing is, and otherwise the object sections.
 */
export function PropertiesPanel() {
  const { editor } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const imageSelected = useStore(editor, (s) => s.imageSelected);
  const tabId = useStore(editor, (s) => s.activeTabId);
  const objects = selectedObjects(project, selection);

  if (imageSelected && project.image) return <BackgroundImageSection />;
  if (objects.length === 0) {
    return (
      <div className="props-panel">
        <ColorSection id="props-next-color" title={translate('props.nextColor')} />
      </div>
    );
  }
  return (
    <EditIdentityContext.Provider value={editIdentity(tabId, objects)}>
      <ObjectSections objects={objects} />
    </EditIdentityContext.Provider>
  );
}

function ObjectSections({ objects }: { objects: readonly DesignObject[] }) {
  const { editor, core, plans } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  if (objects.every((o) => core.isGradientPartner(o))) return <GradientPartnerSection source={objects[0]!.genId ?? null} />;

  const box = unlockedBounds(core, objects);
  const allMarks = objects.every(isMark);
  const stitched = objects.filter((o) => !isMark(o));
  const shape = sharedGenerator(project, objects, ['shape']);
  const text = sharedGenerator(project, objects, ['text', 'stitch-text']);
  const pattern = sharedGenerator(project, objects, ['pattern']);
  const anyIth = objects.some((o) => o.params.mode === 'ith');
  const arrange = !anyIth && !objects.some((o) => o.symmetry) && objects.every((o) => !isMark(o) && !(o.genId && project.generators?.[o.genId]?.kind === 'pattern'));

  return (
    <div className="props-panel">
      {project.positionCompensation?.enabled === true && <PositionObjectInfo ids={objects.map((o) => o.id)} plans={plans} />}
      {objects.length === 1 && <NameField object={objects[0]!} />}
      {!allMarks && (
        <ColorSection id="props-color" title={translate('props.color')} />
      )}
      <TransformSection objects={objects} box={box} />
      {shape && (
        <ShapeSection
          spec={shape.spec as unknown as ShapeSpec}
          write={(params) => editor.getState().editGenerator(shape.id, { params })}
          gripLock
        />
      )}
      {text && <TextPathSection id={text.id} spec={text.spec} />}
      {allMarks ? (
        <section className="panel-section">
          <p className="hint">{translate('sidebar.noStitchTargets')}</p>
        </section>
      ) : (
        <StitchModeSection objects={stitched} sections={MODE_SECTIONS} after={MODE_SECTIONS_AFTER} canPatch />
      )}
      {pattern && !anyIth && <PatternSection id={pattern.id} spec={pattern.spec} />}
      {arrange && <ArrangementsSection objects={objects} />}
    </div>
  );
}

function ColorSection({ id, title }: { id: string; title: string }) {
  const open = useSectionOpen(id);
  return (
    <section className="panel-section">
      <SectionHeading id={id}>{title}</SectionHeading>
      {open && <SwatchRow />}
    </section>
  );
}

/** One object's name: a changed, non-empty name is kept when the field is left; Escape brings the old one back. */
function NameField({ object }: { object: DesignObject }) {
  const { editor } = useShellContext();
  const [draft, setDraft] = useState<string | null>(null);
  const typed = useRef<string | null>(null);
  const type = (text: string | null) => {
    typed.current = text;
    setDraft(text);
  };
  const leave = () => {
    const name = typed.current?.trim() ?? '';
    type(null);
    if (name !== '' && name !== object.name) editor.getState().updateObject(object.id, { name });
  };
  return (
    <section className="panel-section">
      <FieldRow label={translate('props.name')} className="props-name-row">
        <input
          type="text"
          className="props-name"
          aria-label={translate('props.name')}
          value={draft ?? object.name}
          onChange={(event) => type(event.target.value)}
          onBlur={leave}
          onKeyDown={(event) => {
            if (event.key === 'Enter') event.currentTarget.blur();
            if (event.key === 'Escape') {
              event.stopPropagation();
              type(null);
              event.currentTarget.blur();
            }
          }}
        />
      </FieldRow>
    </section>
  );
}

/** In place of the sections for objects that are only a gradient's second colour. */
function GradientPartnerSection({ source }: { source: string | null }) {
  const { editor } = useShellContext();
  return (
    <div className="props-panel">
      <section className="panel-section">
        <h3 className="section-title">{translate('props.gradientPartnerTitle')}</h3>
        <p className="hint">{translate('param.gradientPartnerHint')}</p>
        <button type="button" className="btn" disabled={source === null} onClick={() => source && editor.getState().setSelection([source])}>
          {translate('param.gradientGotoSource')}
        </button>
      </section>
    </div>
  );
}

/** The sidebar head's count of selected objects. */
export function SelectionBadge() {
  const { editor } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const imageSelected = useStore(editor, (s) => s.imageSelected);
  const objects = selectedObjects(project, selection);
  if (objects.length === 0 || imageSelected) return null;
  const n = objects.length;
  return (
    <span className="props-badge-wrap">
      <span className="props-badge" title={n === 1 ? translate('props.selCountOne') : translate('props.selCount', { n: formatInteger(n) })}>
        {n === 1 ? translate('status.oneObject') : translate('status.objects', { n: formatInteger(n) })}
      </span>
      {objects.every(isMark) && <InfoDot text={translate('props.registrationHint')} />}
    </span>
  );
}
