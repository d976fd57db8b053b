// Swiping a palette row to the left reveals its delete button, to the right
// hides it. A short wobble decides nothing, and a mostly vertical move is
// the list scrolling, so it never reveals a button.

/** Below this distance in pixels the gesture has no direction yet. */
const DECIDE_PX = 8;
/** How much the horizontal distance must exceed the vertical one. */
const HORIZONTAL_RATIO = 1.3;
/** The horizontal travel that reveals or hides the button. */
const REVEAL_PX = 35;

export type SwipeAxis = 'undecided' | 'horizontal' | 'vertical';

export interface SwipeState {
  readonly axis: SwipeAxis;
  readonly revealed: boolean;
}

/** The gesture after the pointer moved by (dx, dy) pixels from where it went down. */
export function swipeMove(state: SwipeState, dx: number, dy: number): SwipeState {
  let axis = state.axis;
  if (axis === 'undecided') {
    if (Math.hypot(dx, dy) <= DECIDE_PX) return state;
    axis = Math.abs(dx) > HORIZONTAL_RATIO * Math.abs(dy) ? 'horizontal' : 'vertical';
  }
  if (axis !== 'horizontal') return { axis, revealed: state.revealed };
  if (dx < -REVEAL_PX) return { axis, revealed: true };
  if (dx > REVEAL_PX) return { axis, revealed: false };
  return { axis, revealed: state.revealed };
}

/** What a key pressed on a focused row does to its delete button; null when the key means nothing here. */
export function swipeKey(revealed: boolean, key: string): boolean | null {
  if (key === 'Delete') return true;
  if (key === 'Escape' && revealed) return false;
  return null;
}
