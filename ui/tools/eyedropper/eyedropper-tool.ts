// The eyedropper: the pressed object's colour goes to the selected objects,
// or, with nothing else selected, becomes the colour new drawings take.
import { registerTool } from '../registry';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { ToolContext } from '../tool-context';

export class EyedropperTool extends StateNode {
  static override id = 'eyedropper';

  constructor(private readonly context: ToolContext) {
    super();
  }

  override onPointerDown(info: ToolPointerInfo) {
    const editor = this.context.editor.getState();
    const source = editor.project.objects.find((o) => o.id === info.objectId);
    if (!source) return;
    const others = editor.selection.filter((id) => id !== source.id);
    if (others.length > 0) {
      editor.updateObjectsMany(others.map((id) => ({ id, partial: { colorId: source.colorId } })));
    } else {
      this.context.view.getState().setFreehandColorId(source.colorId);
    }
    editor.setTool('select');
  }
}

registerTool({ id: 'eyedropper', create: (context) => new EyedropperTool(context) });
