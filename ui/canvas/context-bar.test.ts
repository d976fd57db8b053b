import { describe, expect, it } from 'vitest';
import { type ContextBarState, contextBarCommands, contextBarPlace } from './context-bar';

const idle: ContextBarState = {
  penBuilding: false,
  nodeCanConnect: false,
  coverGap: null,
  knifeActive: false,
  fillAnglePending: false,
  measurementShown: false,
  run: () => {},
};

describe('the context bar', () => {
  it.each([
    ['select', idle, []],
    ['pen', idle, []],
    ['pen', { ...idle, penBuilding: true }, ['close', 'finish', 'cancel']],
    ['node', idle, ['smooth', 'connect', 'open', 'del']],
    ['node', { ...idle, coverGap: { active: true } }, ['smooth', 'connect', 'open', 'del', 'covergap']],
    ['knife', { ...idle, knifeActive: true }, ['cancel']],
    ['fillAngle', { ...idle, fillAnglePending: true }, ['cancel']],
    ['measure', { ...idle, measurementShown: true }, ['clear']],
  ] as const)('%s offers its commands', (tool, state, keys) => {
    expect(contextBarCommands(tool, state).map((c) => c.key)).toEqual(keys);
  });

  it('runs a command by its key and marks connect unavailable until two nodes can join', () => {
    const ran: string[] = [];
    const commands = contextBarCommands('node', { ...idle, run: (key) => ran.push(key) });
    expect(commands.find((c) => c.key === 'connect')?.disabled).toBe(true);
    commands.find((c) => c.key === 'del')!.onRun();
    expect(ran).toEqual(['del']);
  });

  it.each([
    [360, { left: 8, bottom: 60 }],
    [380, { left: 108, bottom: 8 }],
  ])('on a frame %i px wide it sits at %o', (width, place) => {
    expect(contextBarPlace(width)).toEqual(place);
  });
});
