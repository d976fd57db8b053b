import { describe, expect, it } from 'vitest';
import { StateNode, type ToolPointerInfo } from './state-node';

// A small select tool: press, drag past 3 px to translate (constrained while
// Shift is held), release or Escape to finish.
const log: string[] = [];

function pointer(x: number, y: number, shiftKey = false): ToolPointerInfo {
  return { point: { x: x / 10, y: y / 10 }, canvasPoint: { x, y }, shiftKey, altKey: false };
}

abstract class Logged extends StateNode {
  override onEnter(info: unknown, from: string) {
    log.push(`enter ${this.id} from ${from || '-'}${info ? ` ${JSON.stringify(info)}` : ''}`);
  }
  override onExit(_info: unknown, to: string) {
    log.push(`exit ${this.id} to ${to || '-'}`);
  }
}

class Idle extends Logged {
  static override id = 'idle';
  override onPointerDown(info: ToolPointerInfo) {
    this.parent.transition('pointing', { origin: info.canvasPoint });
  }
}

class Pointing extends Logged {
  static override id = 'pointing';
  private origin = { x: 0, y: 0 };
  override onEnter(info: { origin: { x: number; y: number } }, from: string) {
    super.onEnter(info, from);
    this.origin = info.origin;
  }
  override onPointerMove(info: ToolPointerInfo) {
    log.push(`pointing sees move ${info.canvasPoint.x}`);
    if (Math.hypot(info.canvasPoint.x - this.origin.x, info.canvasPoint.y - this.origin.y) > 3) {
      this.parent.transition('translating', { dx: info.canvasPoint.x - this.origin.x });
    }
  }
  override onPointerUp() {
    this.parent.transition('idle');
  }
  override onCancel() {
    this.parent.transition('idle');
  }
}

class Free extends Logged {
  static override id = 'free';
}

class Constrained extends Logged {
  static override id = 'constrained';
}

class Translating extends Logged {
  static override id = 'translating';
  static override initial = 'free';
  static override children = () => [Free, Constrained];
  override onPointerMove(info: ToolPointerInfo) {
    log.push(`translating sees move ${info.canvasPoint.x}`);
    this.transition(info.shiftKey ? 'constrained' : 'free');
  }
  override onCancel() {
    this.parent.transition('idle', { restored: true });
  }
  override onComplete() {
    this.parent.transition('idle');
  }
}

class SelectTool extends Logged {
  static override id = 'select';
  static override initial = 'idle';
  static override children = () => [Idle, Pointing, Translating];
}

function startTool(): SelectTool {
  const tool = new SelectTool();
  tool.enter();
  log.length = 0;
  return tool;
}

describe('tool state machine', () => {
  it('walks a drag through its states, read as paths', () => {
    const tool = startTool();
    expect(tool.path()).toBe('select.idle');
    const paths: string[] = [];
    const steps: [string, () => void][] = [
      ['press', () => tool.pointerDown(pointer(100, 100))],
      ['small move', () => tool.pointerMove(pointer(102, 100))],
      ['drag', () => tool.pointerMove(pointer(110, 100))],
      ['drag with Shift', () => tool.pointerMove(pointer(120, 100, true))],
      ['drag again', () => tool.pointerMove(pointer(130, 100))],
      ['complete', () => tool.complete()],
    ];
    for (const [name, step] of steps) {
      step();
      paths.push(`${name}: ${tool.path()}`);
    }
    expect(paths).toEqual([
      'press: select.pointing',
      'small move: select.pointing',
      'drag: select.translating.free',
      'drag with Shift: select.translating.constrained',
      'drag again: select.translating.free',
      'complete: select.idle',
    ]);
  });

  it('leaves the innermost state first and enters outer states before their initial child', () => {
    const tool = startTool();
    tool.pointerDown(pointer(0, 0));
    tool.pointerMove(pointer(10, 0));
    tool.pointerMove(pointer(20, 0, true));
    tool.cancel();
    expect(log).toEqual([
      'exit idle to pointing',
      'enter pointing from idle {"origin":{"x":0,"y":0}}',
      'pointing sees move 10',
      'exit pointing to translating',
      'enter translating from pointing {"dx":10}',
      'enter free from pointing {"dx":10}',
      // The move that started the translation reached it only through the transition.
      'translating sees move 20',
      'exit free to constrained',
      'enter constrained from free',
      'exit constrained to idle',
      'exit translating to idle',
      'enter idle from translating {"restored":true}',
    ]);
  });

  it('goes down a dotted path without entering the initial child on the way', () => {
    const tool = startTool();
    tool.transition('translating.constrained', { jump: 1 });
    expect(tool.path()).toBe('select.translating.constrained');
    expect(log).toEqual([
      'exit idle to translating',
      'enter translating from idle {"jump":1}',
      'enter constrained from - {"jump":1}',
    ]);
    log.length = 0;
    tool.transition('translating');
    expect(log).toEqual([]);
  });

  it('refuses an unknown state and stays where it was', () => {
    const tool = startTool();
    expect(() => tool.transition('translating.rotating')).toThrow('state "translating" has no child "rotating"');
    expect(() => tool.transition('brushing')).toThrow('state "select" has no child "brushing"');
    expect(tool.path()).toBe('select.idle');
    expect(log).toEqual([]);
  });

  it('ignores events until entered and after leaving', () => {
    const tool = new SelectTool();
    tool.pointerDown(pointer(0, 0));
    expect(tool.isActive()).toBe(false);
    tool.enter();
    tool.exit();
    tool.pointerDown(pointer(0, 0));
    expect(tool.path()).toBe('select');
  });

  it('refuses a tool whose initial state is not one of its children', () => {
    class Broken extends StateNode {
      static override id = 'broken';
      static override initial = 'idle';
    }
    expect(() => new Broken()).toThrow('state "broken" has no initial child "idle"');
  });
});
