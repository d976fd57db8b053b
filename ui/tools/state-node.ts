/**
 * The base of every canvas tool. A tool is a tree of states with one active
 * child on each level, so what it is doing reads as a path of snake_case ids
 * ('select.translating'). Pointer events, cancel and complete travel down the
 * active path, each state before its active child. A state moves its machine
 * on with `this.parent.transition(id, info)`: the old state is left (its
 * innermost active state first), the new one entered with `info`, then its
 * initial child.
 *
 *   class SelectTool extends StateNode {
 *     static override id = 'select';
 *     static override initial = 'idle';
 *     static override children = () => [Idle, Pointing, Translating];
 *   }
 *   class Idle extends StateNode {
 *     static override id = 'idle';
 *     override onPointerDown(info: ToolPointerInfo) {
 *       this.parent.transition('pointing', info);
 *     }
 *   }
 *   const tool = new SelectTool();
 *   tool.enter();  // tool.path() is 'select.idle'
 */
import type { Point } from '../model/path';

export interface ToolPointerInfo {
  /** Design millimetres. */
  readonly point: Point;
  /** Canvas pixels, for the tolerances that are given in screen pixels. */
  readonly canvasPoint: Point;
  readonly shiftKey: boolean;
  readonly altKey: boolean;
  readonly ctrlKey?: boolean;
  /** The unlocked visible object under the press, when there is one. */
  readonly objectId?: string | null;
  /** The handle pressed on the selection frame ('nw' … 'w', 'rotate', 'move'), when one was. */
  readonly handle?: string | null;
  readonly pointerType?: string;
  /** 0 to 1; pens report it, a mouse gives 0.5 while pressed. */
  readonly pressure?: number;
  /** The pressed buttons as pointer events count them; 0 for a pen hovering. */
  readonly buttons?: number;
}

export interface StateNodeClass {
  new (parent?: StateNode): StateNode;
  readonly id: string;
}

type EventHandler = 'onPointerDown' | 'onPointerMove' | 'onPointerUp' | 'onCancel' | 'onComplete';

export abstract class StateNode {
  static id: string;
  /** The child entered together with this state; a leaf has none. */
  static initial?: string;
  static children?: () => readonly StateNodeClass[];

  readonly id: string;
  /** The state this one is a child of; a tool is its own parent. */
  readonly parent: StateNode;
  private readonly children = new Map<string, StateNode>();
  private current: StateNode | null = null;
  private active = false;

  constructor(parent?: StateNode) {
    const type = this.constructor as typeof StateNode;
    if (!type.id) throw new Error(`${type.name} has no state id`);
    this.id = type.id;
    this.parent = parent ?? this;
    for (const Child of type.children?.() ?? []) {
      const child = new Child(this);
      if (this.children.has(child.id)) throw new Error(`state "${this.id}" has two children "${child.id}"`);
      this.children.set(child.id, child);
    }
    if (type.initial !== undefined && !this.children.has(type.initial)) {
      throw new Error(`state "${this.id}" has no initial child "${type.initial}"`);
    }
  }

  onEnter?(info: unknown, from: string): void;
  onExit?(info: unknown, to: string): void;
  onPointerDown?(info: ToolPointerInfo): void;
  onPointerMove?(info: ToolPointerInfo): void;
  onPointerUp?(info: ToolPointerInfo): void;
  onCancel?(): void;
  onComplete?(): void;

  isActive(): boolean {
    return this.active;
  }

  /** This state's id and those of its active descendants, joined by dots. */
  path(): string {
    return this.current ? `${this.id}.${this.current.path()}` : this.id;
  }

  /** Activates a tool: its own onEnter, then its initial child. */
  enter(info?: unknown, from = ''): void {
    if (!this.active) this.enterState(info, from, true);
  }

  exit(info?: unknown, to = ''): void {
    if (!this.active) return;
    this.current?.exit(info, to);
    this.current = null;
    this.active = false;
    this.onExit?.(info, to);
  }

  /**
   * Moves to the child `id`, or down a dotted path of children
   * ('translating.constrained'), whose intermediate states are entered
   * without their initial children. An unknown id throws and changes nothing.
   */
  transition(id: string, info?: unknown): this {
    const steps: StateNode[] = [];
    let node: StateNode = this;
    for (const step of id.split('.')) {
      const next = node.children.get(step);
      if (!next) throw new Error(`state "${node.id}" has no child "${step}"`);
      steps.push(next);
      node = next;
    }
    let parent: StateNode = this;
    steps.forEach((next, index) => {
      const previous = parent.current;
      if (previous !== next) {
        previous?.exit(info, next.id);
        parent.current = next;
        next.enterState(info, previous?.id ?? '', index === steps.length - 1);
      }
      parent = next;
    });
    return this;
  }

  pointerDown(info: ToolPointerInfo): void {
    this.dispatch('onPointerDown', info);
  }

  pointerMove(info: ToolPointerInfo): void {
    this.dispatch('onPointerMove', info);
  }

  pointerUp(info: ToolPointerInfo): void {
    this.dispatch('onPointerUp', info);
  }

  cancel(): void {
    this.dispatch('onCancel');
  }

  complete(): void {
    this.dispatch('onComplete');
  }

  private enterState(info: unknown, from: string, withInitial: boolean): void {
    this.active = true;
    this.onEnter?.(info, from);
    const initial = (this.constructor as typeof StateNode).initial;
    // onEnter may already have moved on to a child of its own choosing.
    if (withInitial && initial !== undefined && this.active && this.current === null) {
      const child = this.children.get(initial)!;
      this.current = child;
      child.enterState(info, from, true);
    }
  }

  private dispatch(handler: EventHandler, info?: ToolPointerInfo): void {
    if (!this.active) return;
    const child = this.current;
    (this[handler] as ((info?: ToolPointerInfo) => void) | undefined)?.call(this, info);
    // A handler that moved the machine on has handed the event over through
    // the transition's info; the state it left must not see it as well.
    if (this.active && child !== null && this.current === child) child.dispatch(handler, info);
  }
}
