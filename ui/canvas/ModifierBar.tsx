// Shift and Alt as two latching buttons at the canvas's bottom left, for
// touch-first devices: lit while armed, marked while locked.
//
// A finger's tap counts when the finger lifts on the button, not at the
// click the browser may make of it later: a tap held past the browser's
// long press makes no click at all, and two quick taps must reach the
// double-tap rule as two. The click that follows a counted tap is skipped;
// mouse and keyboard press the button by its click.
import { type PointerEvent as ReactPointerEvent, useRef } from 'react';
import { useStore } from 'zustand';
import { translate } from '../messages/i18n';
import type { ModifierKey, TouchModifierStore } from './touch-modifiers';

const BUTTONS: readonly { key: ModifierKey; glyph: string; hint: 'editor.mod.shiftHint' | 'editor.mod.altHint' }[] = [
  { key: 'shift', glyph: '⇧', hint: 'editor.mod.shiftHint' },
  { key: 'alt', glyph: '⌥', hint: 'editor.mod.altHint' },
];

const byFinger = (pointer: string) => pointer === 'touch' || pointer === 'pen';

// A finger keeps its first target to the end: only one lifted on the button taps it.
function liftedOn(event: ReactPointerEvent<HTMLElement>): boolean {
  const box = event.currentTarget.getBoundingClientRect();
  return event.clientX >= box.left && event.clientX <= box.right && event.clientY >= box.top && event.clientY <= box.bottom;
}

export function ModifierBar({ modifiers }: { modifiers: TouchModifierStore }) {
  const mods = useStore(modifiers, (s) => s.mods);
  const clicksToSkip = useRef(0);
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
            onPointerDown={(event) => {
              if (event.pointerType === 'mouse') clicksToSkip.current = 0;
            }}
            onPointerUp={(event) => {
              if (!byFinger(event.pointerType) || !liftedOn(event)) return;
              clicksToSkip.current += 1;
              modifiers.getState().tap(key);
            }}
            onClick={(event) => {
              // Engines whose click names its pointer say whether it came of a counted tap.
              const pointer = (event.nativeEvent as Partial<PointerEvent>).pointerType;
              const counted = pointer === undefined ? clicksToSkip.current > 0 : byFinger(pointer);
              if (counted) {
                clicksToSkip.current = Math.max(0, clicksToSkip.current - 1);
                return;
              }
              modifiers.getState().tap(key);
            }}
          >
            {glyph}
          </button>
        );
      })}
    </div>
  );
}
