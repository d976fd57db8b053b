import { describe, expect, it } from 'vitest';
import type { MenuItem } from '../Menu';
import { stitchCanvasEntries } from './use-stitch-canvas-menu';

const item = (key: string, extra: Partial<MenuItem> = {}): MenuItem => ({ key, label: { text: key }, onSelect: () => {}, ...extra });

describe('the stitch-file canvas menu', () => {
  it('takes dissolve, resize and delete from the Edit menu, in that order with a separator before delete', () => {
    const edit = [item('paste'), item('dissolve'), item('convertLive'), item('openInProject'), item('resize', { disabled: true }), item('delete', { danger: true })];
    const entries = stitchCanvasEntries(edit);
    expect(entries.map((e) => e && [e.label, !!e.disabled, !!e.danger])).toEqual([
      ['dissolve', false, false],
      ['resize', true, false],
      null,
      ['delete', false, true],
    ]);
  });

  it('leaves dissolving out when the Edit menu has no redwork to dissolve', () => {
    const ran: string[] = [];
    const entries = stitchCanvasEntries([item('resize', { onSelect: () => ran.push('resize') }), item('delete')]);
    expect(entries.map((e) => e?.label ?? null)).toEqual(['resize', null, 'delete']);
    entries[0]!.onClick();
    expect(ran).toEqual(['resize']);
  });
});
