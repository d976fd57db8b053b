// Every canvas tool joins here once; the canvas imports this file.
// Tools register themselves with `registerTool` from their own folders:
//   import './pen/pen-tool';
import './select/select-tool';
