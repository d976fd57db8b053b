// Shift and Alt as two latching buttons at the canvas's bottom left, for
// touch-first devices: lit while armed, marked while locked.
import { useStore } from 'zustand';
import { translate } from '../messages/i18n';
import type { ModifierKey, TouchModifierStore } from './touch-modifiers';

const BUTTONS: readonly { key: ModifierKey; glyph: string; hint: 'editor.mod.shiftHint' | 'editor.mod.altHint' }[] = [
  { key: 'shift', glyph: '⇧', hint: 'editor.mod.shiftHint' },
  { key: 'alt', glyph: '⌥', hint: 'editor.mod.altHint' },
];

export function ModifierBar({ modifiers }: { modifiers: TouchModifierStore }) {
  const mods = useStore(modifiers, (s) => s.mods);
  return (
    <div className="ss-mod-bar" role="group" aria-label={translate('editor.mod.barLabel')} onPointerDown={(event) => event.stopPropagation()}>
      {BUTTONS.map(({ key, glyph, hint }) => {
        const mode = mods[key];
        const classes = ['ss-mod-btn', mode !== 'off' && 'is-active', mode === 'locked' && 'is-locked'].filter(Boolean).join(' ');
        return (
          <button
            key={key}
            type="button"
            className={classes}
            aria-pressed={mode !== 'off'}
            title={`${translate(hint)} ${translate('editor.mod.tap')}`}
            onClick={() => modifiers.getState().tap(key)}
          >
            {glyph}
          </button>
        );
      })}
    </div>
  );
}
