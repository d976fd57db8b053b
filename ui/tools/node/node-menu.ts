// The node tool's entries in the canvas's context menu and its row of the
// context bar. The menu is read once as it opens: its entries act on the
// anchors chosen then, even when the pointer has left the hovered one by
// the time an entry is clicked.
import {
  commandKeys,
  connectNodesCommand,
  connectablePair,
  coverGapTarget,
  deleteNodesCommand,
  openPathCommand,
  openTarget,
  setStartCommand,
  startTarget,
  toggleCoverGapCommand,
  toggleSmoothCommand,
} from './node-commands';
import type { ToolMenuOptions } from '../../editor/menu-options';
import type { ToolBarState } from '../tool-slots';
import type { NodeTool } from './node-tool';

export function nodeMenuOptions(tool: NodeTool): ToolMenuOptions {
  const keys = commandKeys(tool);
  const open = openTarget(tool);
  const start = startTarget(tool);
  const gap = coverGapTarget(tool);
  return {
    onToggleSmooth: () => toggleSmoothCommand(tool, keys),
    connectNodes: { available: connectablePair(tool) !== null, onRun: () => connectNodesCommand(tool) },
    onOpenNode: () => openPathCommand(tool, open),
    // Without anchors to act on, the menu keeps its ordinary Delete of the objects.
    ...(keys.length > 0 ? { onDeleteNodes: () => deleteNodesCommand(tool, keys) } : {}),
    ...(gap ? { coverGap: { active: gap.active, onToggle: () => toggleCoverGapCommand(tool, gap) } } : {}),
    ...(start ? { onSetStart: () => setStartCommand(tool, start) } : {}),
  };
}

const BAR_COMMANDS: Readonly<Record<string, (tool: NodeTool) => void>> = {
  smooth: (tool) => toggleSmoothCommand(tool),
  connect: connectNodesCommand,
  open: (tool) => openPathCommand(tool),
  del: (tool) => deleteNodesCommand(tool),
  covergap: (tool) => toggleCoverGapCommand(tool),
};

export function nodeBarState(tool: NodeTool): ToolBarState {
  const gap = coverGapTarget(tool);
  return {
    nodeCanConnect: connectablePair(tool) !== null,
    coverGap: gap && { active: gap.active },
    run: (key) => BAR_COMMANDS[key]?.(tool),
  };
}
