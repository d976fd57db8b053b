import { describe, expect, it } from 'vitest';
import { handleModalKey, pushModal, removeModal } from './modal-stack';

const dialog = {} as HTMLElement;

function escape(): KeyboardEvent {
  const event = new Event('keydown', { cancelable: true }) as KeyboardEvent;
  Object.assign(event, { key: 'Escape' });
  return event;
}

describe('open modals', () => {
  it('close one at a time from the top on Escape', () => {
    const closed: string[] = [];
    const lower = {};
    const upper = {};
    pushModal(lower);
    pushModal(upper);
    const press = () => {
      const event = escape();
      // Every open modal hears the key; the order of their listeners does not matter.
      for (const [token, name] of [[lower, 'lower'], [upper, 'upper']] as const)
        handleModalKey(token, dialog, event, { dismissible: true, closeDisabled: false, onClose: () => closed.push(name) });
    };
    press();
    expect(closed).toEqual(['upper']);
    removeModal(upper);
    press();
    expect(closed).toEqual(['upper', 'lower']);
    removeModal(lower);
  });

  it('keep a modal open on Escape while it cannot be dismissed or is waiting', () => {
    const token = {};
    pushModal(token);
    let closes = 0;
    for (const options of [{ dismissible: false, closeDisabled: false }, { dismissible: true, closeDisabled: true }]) {
      const event = escape();
      let stopped = false;
      event.stopPropagation = () => (stopped = true);
      handleModalKey(token, dialog, event, { ...options, onClose: () => closes++ });
      expect(stopped).toBe(true);
    }
    expect(closes).toBe(0);
    removeModal(token);
  });
});
