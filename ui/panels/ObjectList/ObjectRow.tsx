import { type DragEvent, type KeyboardEvent, type MouseEvent, type ReactNode, memo, useEffect, useRef, useState } from 'react';
import { Icon, type IconName } from '../../controls/icons';
import { type MessageKey, translate } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';
import { ObjectThumbnail } from './ObjectThumbnail';
import { countText } from './object-rows';
import type { RowCount } from './use-stitch-counts';

const MODES: Readonly<Record<string, readonly [IconName, MessageKey]>> = {
  ith: ['modeIth', 'mode.ith'],
  quilt: ['modeQuilt', 'mode.quilt'],
  fill: ['modeFill', 'mode.fill'],
  satin: ['modeSatin', 'mode.satin'],
  running: ['modeRunning', 'mode.running'],
  applique: ['modeApplique', 'mode.applique'],
  manual: ['modeManual', 'mode.manual'],
  none: ['modeNone', 'mode.none'],
};

function modeTitle(object: DesignObject): string {
  if (object.stitchSource) return translate('fonts.originalStitches');
  const params = object.params as { mode: string; route?: string };
  if (params.mode === 'running' && params.route === 'redwork') return translate('lines.mode.redwork');
  return translate(MODES[params.mode]?.[1] ?? 'mode.none');
}

export const isGradientPart2 = (object: DesignObject): boolean =>
  (object.params as { gradient?: { part?: number } }).gradient?.part === 2;

/** An icon button of a row; a press on it never starts a drag or a selection click of the row. */
export function RowButton(props: { icon: IconName; title: string; onPress(): void; disabled?: boolean; pressed?: boolean; className?: string }) {
  return (
    <button
      type="button"
      className={`objlist-btn${props.className ? ` ${props.className}` : ''}`}
      title={props.title}
      aria-label={props.title}
      aria-pressed={props.pressed}
      disabled={props.disabled}
      draggable={false}
      onClick={(event) => {
        event.stopPropagation();
        props.onPress();
      }}
      onDoubleClick={(event) => event.stopPropagation()}
    >
      <Icon name={props.icon} />
    </button>
  );
}

/** A row's visibility and lock toggles. */
export function EyeAndLock(props: { visible: boolean; locked: boolean; onVisible(): void; onLock(): void; titles?: readonly [MessageKey, MessageKey] }) {
  const [eyeTitle, lockTitle] = props.titles ?? ['objlist.toggleVisible', 'objlist.toggleLock'];
  return (
    <>
      <RowButton icon={props.visible ? 'eye' : 'eyeOff'} title={translate(eyeTitle)} pressed={!props.visible} onPress={props.onVisible} />
      <RowButton icon={props.locked ? 'lockClosed' : 'lockOpen'} title={translate(lockTitle)} pressed={props.locked} onPress={props.onLock} />
    </>
  );
}

/** The name field of a row while renaming: Enter or leaving commits, Escape cancels. */
export function NameEditor({ initial, onDone }: { initial: string; onDone(name: string | null): void }) {
  const input = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  const finish = (name: string | null) => {
    if (done.current) return;
    done.current = true;
    onDone(name);
  };
  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    event.stopPropagation();
    if (event.key === 'Enter') finish(event.currentTarget.value);
    if (event.key === 'Escape') finish(null);
  };
  return (
    <input
      ref={input}
      className="objlist-rename"
      defaultValue={initial}
      aria-label={translate('objlist.renameHint')}
      onKeyDown={onKeyDown}
      onBlur={(event) => finish(event.currentTarget.value)}
      onClick={(event) => event.stopPropagation()}
    />
  );
}

export interface RowHandlers {
  onClick(event: MouseEvent): void;
  onDragStart(event: DragEvent): void;
  onDragEnd(): void;
  onContextMenu(event: MouseEvent): void;
}

/**
 * What a row may ask of the list, keyed by the row's object id. The list
 * hands every row the same object for the whole of its life, so a row is
 * drawn again only when its own values change.
 */
export interface RowApi {
  click(id: string, event: MouseEvent): void;
  dragStart(id: string, event: DragEvent): void;
  dragEnd(): void;
  contextMenu(id: string, event: MouseEvent): void;
  toggle(id: string, field: 'visible' | 'locked'): void;
  move(id: string, step: -1 | 1): void;
  rename(id: string, name: string): void;
}

export interface ObjectRowProps {
  readonly object: DesignObject;
  readonly color: string;
  readonly selected: boolean;
  readonly failed: boolean;
  readonly linked: boolean;
  /** The names of the in-the-hoop objects that stitch this one as a part or in a step. */
  readonly ithOwners: string | undefined;
  readonly count: RowCount;
  readonly member: boolean;
  /** The browser's drag and drop; fingers drag by the handle instead. */
  readonly nativeDrag: boolean;
  readonly dropMark: 'before' | 'after' | null;
  readonly canMoveUp: boolean;
  readonly canMoveDown: boolean;
  readonly api: RowApi;
  /** Counts up each time the row's menu asks for its name field; 0 never asked. */
  readonly renameAsk: number;
}

function CountCell({ count }: { count: RowCount }) {
  if (count === 'none') return <span className="objlist-count" />;
  if (count === 'counting') return <span className="objlist-count">…</span>;
  if (count === 'failed') return <span className="objlist-count" title={translate('compute.countFailed')}>—</span>;
  return <span className="objlist-count" title={translate('objlist.stitchCount')}>{countText(count)}</span>;
}

export const ObjectRow = memo(function ObjectRow(props: ObjectRowProps): ReactNode {
  const { object, api } = props;
  const id = object.id;
  const [renaming, setRenaming] = useState(false);
  useEffect(() => {
    if (props.renameAsk > 0) setRenaming(true);
  }, [props.renameAsk]);
  const mode = (object.params as { mode: string }).mode;
  const classes = ['objlist-row'];
  if (props.selected) classes.push('is-selected');
  if (!object.visible) classes.push('is-hidden');
  if (props.member) classes.push('is-member');
  if (props.dropMark) classes.push(`drop-${props.dropMark}`);
  return (
    <div
      className={classes.join(' ')}
      data-object-id={object.id}
      draggable={props.nativeDrag && !renaming}
      aria-selected={props.selected}
      role="option"
      onClick={(event) => api.click(id, event)}
      onDragStart={(event) => api.dragStart(id, event)}
      onDragEnd={() => api.dragEnd()}
      onContextMenu={(event) => api.contextMenu(id, event)}
    >
      <span className="objlist-handle" title={translate('objlist.dragHint')} aria-hidden="true">⠿</span>
      <span className="objlist-colour" style={{ background: props.color }} />
      <ObjectThumbnail objects={[object]} />
      {renaming ? (
        <NameEditor
          initial={object.name}
          onDone={(name) => {
            setRenaming(false);
            const trimmed = name?.trim();
            if (trimmed && trimmed !== object.name) api.rename(id, trimmed);
          }}
        />
      ) : (
        <span className="objlist-name" title={translate('objlist.renameHint')} onDoubleClick={() => setRenaming(true)}>
          {object.name}
        </span>
      )}
      {props.failed && <span className="objlist-badge is-failed" title={translate('compute.objectFailed')}>!</span>}
      {object.stopAfter && (
        <span className="objlist-badge" title={translate('object.stopAfter')}>
          <Icon name="machineStop" />
        </span>
      )}
      {props.linked && (
        <span className="objlist-badge" title={translate('symmetry.linkedHint')}>
          <Icon name="chainLinked" />
        </span>
      )}
      {props.ithOwners && (
        <span className="objlist-badge objlist-ith" title={props.ithOwners}>
          ↳ ITH
        </span>
      )}
      <CountCell count={props.count} />
      <span className="objlist-mode" title={isGradientPart2(object) ? translate('objlist.gradientPart2') : modeTitle(object)}>
        <Icon name={MODES[mode]?.[0] ?? 'modeNone'} />
      </span>
      <EyeAndLock visible={object.visible} locked={object.locked} onVisible={() => api.toggle(id, 'visible')} onLock={() => api.toggle(id, 'locked')} />
      <RowButton icon="moveUp" className="objlist-move" title={translate('objlist.moveUp')} disabled={!props.canMoveUp} onPress={() => api.move(id, -1)} />
      <RowButton icon="moveDown" className="objlist-move" title={translate('objlist.moveDown')} disabled={!props.canMoveDown} onPress={() => api.move(id, 1)} />
    </div>
  );
});
