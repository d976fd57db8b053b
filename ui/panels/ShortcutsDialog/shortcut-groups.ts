// The table of the shortcuts dialog: groups of rows, each a key
// combination and what it does. Keys are written as tokens so that the
// dialog can draw each key as a key cap and translate the ones that differ
// by language ("mod", "del") or are words ("click").
import type { MessageKey } from '../../messages/message-keys';

/** A key cap with a fixed label, a key cap with a translated label, a plain word, or a joining sign. */
export type KeyToken =
  | { readonly cap: string }
  | { readonly capKey: MessageKey }
  | { readonly word: MessageKey }
  | { readonly sep: string };

export interface ShortcutRow {
  readonly keys: readonly KeyToken[];
  readonly text: MessageKey;
}

export interface ShortcutGroup {
  readonly title: MessageKey;
  readonly rows: readonly ShortcutRow[];
}

const cap = (label: string): KeyToken => ({ cap: label });
const MOD: KeyToken = { capKey: 'shortcuts.mod' };
const PLUS: KeyToken = { sep: '+' };
const OR: KeyToken = { sep: '/' };
const withMod = (key: string): KeyToken[] => [MOD, PLUS, cap(key)];
const row = (keys: readonly KeyToken[], text: MessageKey): ShortcutRow => ({ keys, text });

export const SHORTCUT_GROUPS: readonly ShortcutGroup[] = [
  {
    title: 'shortcuts.group.edit',
    rows: [
      row(withMod('S'), 'shortcuts.save'),
      row(withMod('Z'), 'shortcuts.undo'),
      row(withMod('Y'), 'shortcuts.redo'),
      row([...withMod('C'), OR, cap('X'), OR, cap('V')], 'shortcuts.copyCutPaste'),
      row(withMod('D'), 'shortcuts.duplicate'),
      row(withMod('A'), 'shortcuts.selectAll'),
      row([MOD, OR, cap('Shift'), PLUS, { word: 'shortcuts.clickWord' }], 'shortcuts.multiSelect'),
      row(withMod('G'), 'shortcuts.group'),
      row([{ capKey: 'shortcuts.del' }], 'shortcuts.delete'),
      row([cap('Esc')], 'shortcuts.deselect'),
      row([{ capKey: 'shortcuts.altDragKey' }], 'shortcuts.altDrag'),
    ],
  },
  {
    title: 'shortcuts.group.tools',
    rows: [
      row([cap('1'), { sep: '–' }, cap('7')], 'shortcuts.tools17'),
      row([cap('P')], 'shortcuts.freehand'),
      row([cap('8'), OR, cap('T')], 'shortcuts.textTool'),
      row([cap('9'), OR, cap('K')], 'shortcuts.knife'),
      row([cap('M')], 'shortcuts.measure'),
      row([cap('I')], 'shortcuts.eyedropper'),
    ],
  },
  {
    title: 'shortcuts.group.view',
    rows: [row([cap('0')], 'shortcuts.resetView'), row([cap('F')], 'shortcuts.zoomSel'), row([cap('?')], 'shortcuts.help')],
  },
];

/** The first group on a touch-first device: what fingers and the pen do. */
export const GESTURE_GROUP: ShortcutGroup = {
  title: 'shortcuts.group.gestures',
  rows: [
    row([{ capKey: 'shortcuts.g.oneFinger' }], 'shortcuts.g.pan'),
    row([{ capKey: 'shortcuts.g.twoFinger' }], 'shortcuts.g.zoom'),
    row([{ capKey: 'shortcuts.g.pencil' }], 'shortcuts.g.draw'),
    row([{ capKey: 'shortcuts.g.twoTap' }], 'shortcuts.undo'),
    row([{ capKey: 'shortcuts.g.threeTap' }], 'shortcuts.redo'),
    row([{ capKey: 'shortcuts.g.modBar' }], 'shortcuts.g.modBarDesc'),
    row([{ capKey: 'shortcuts.g.modShift' }], 'shortcuts.g.modShiftDesc'),
    row([{ capKey: 'shortcuts.g.modAlt' }], 'shortcuts.g.modAltDesc'),
  ],
};
