import { useState } from 'react';
import { FieldRow } from '../../controls/FieldRow';
import { NumberField } from '../../controls/NumberField';
import { SectionHeading, useSectionOpen } from '../../controls/SectionHeading';
import { Icon } from '../../controls/icons';
import type { Bounds } from '../../editor/edits/edit';
import { translate } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';
import { useShellContext } from '../../window/shell-context';
import { type AspectLock, moveEdge, resize, turn } from './panel-edits';
import { NO_SIZE_MM, hasOriginalStitches, isMark } from './selection';

const SIZE = { min: 0.1, max: 2000, step: 0.1, digits: 2 } as const;
const PLACE = { min: -2000, max: 2000, step: 0.1, digits: 2 } as const;
const ANGLE = { min: -360, max: 360, step: 5, digits: 1 } as const;

/** Size, place and turn of the selection, all about the box of its unlocked objects. */
export function TransformSection({ objects, box }: { objects: readonly DesignObject[]; box: Bounds | null }) {
  const { editor } = useShellContext();
  const open = useSectionOpen('props-transform');
  const [aspect, setAspect] = useState<AspectLock>('locked');
  const allMarks = objects.every(isMark);
  const original = objects.some(hasOriginalStitches);
  const width = box ? box.maxX - box.minX : 0;
  const height = box ? box.maxY - box.minY : 0;
  const sizeDisabled = !box || original;
  const turned = objects.find((o) => !o.locked && !isMark(o));
  const angle = turned?.rotationDeg ?? 0;

  return (
    <section className="panel-section props-transform">
      <SectionHeading id="props-transform">{translate('props.transformTitle')}</SectionHeading>
      {open && (
        <>
          {original && <p className="hint">{translate('fonts.originalSizeOnly')}</p>}
          {!allMarks && (
            <div className="props-size-row">
              <FieldRow label={translate('props.targetWidth')}>
                <NumberField
                  {...SIZE}
                  adjustable={false}
                  label={translate('props.targetWidth')}
                  value={width}
                  disabled={sizeDisabled || width <= NO_SIZE_MM}
                  onCommit={(w) => resize(editor, box, 'width', w, aspect)}
                />
              </FieldRow>
              <button
                type="button"
                className="tool-btn props-aspect"
                aria-pressed={aspect === 'locked'}
                title={translate(aspect === 'locked' ? 'props.aspectLocked' : 'props.aspectFree')}
                aria-label={translate(aspect === 'locked' ? 'props.aspectLocked' : 'props.aspectFree')}
                onClick={() => setAspect(aspect === 'locked' ? 'free' : 'locked')}
              >
                <Icon name={aspect === 'locked' ? 'chainLinked' : 'chainBroken'} />
              </button>
              <FieldRow label={translate('props.targetHeight')}>
                <NumberField
                  {...SIZE}
                  adjustable={false}
                  label={translate('props.targetHeight')}
                  value={height}
                  disabled={sizeDisabled || height <= NO_SIZE_MM}
                  onCommit={(h) => resize(editor, box, 'height', h, aspect)}
                />
              </FieldRow>
            </div>
          )}
          <div className="props-place-row">
            <FieldRow label={translate('props.coordinateX')}>
              <NumberField {...PLACE} label={translate('props.posX')} title={translate('props.posX')} value={box?.minX ?? 0} disabled={!box} onCommit={(x) => moveEdge(editor, box, 'x', x)} />
            </FieldRow>
            <FieldRow label={translate('props.coordinateY')}>
              <NumberField {...PLACE} label={translate('props.posY')} title={translate('props.posY')} value={box?.minY ?? 0} disabled={!box} onCommit={(y) => moveEdge(editor, box, 'y', y)} />
            </FieldRow>
          </div>
          {!allMarks && (
            <div className="props-rotate-row">
              <button type="button" className="btn" disabled={!box} onClick={() => turn(editor, box, -90)}>
                −90°
              </button>
              <button type="button" className="btn" disabled={!box} onClick={() => turn(editor, box, 90)}>
                +90°
              </button>
              <FieldRow label={translate('props.rotateBy')}>
                <NumberField {...ANGLE} label={translate('props.rotateBy')} value={angle} disabled={!box} onCommit={(a) => turn(editor, box, a - angle)} />
              </FieldRow>
            </div>
          )}
        </>
      )}
    </section>
  );
}
