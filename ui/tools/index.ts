// Every canvas tool joins here once; the canvas imports this file.
import './select/select-tool';
import './node/node-tool';
import './pen/pen-tool';
import './shapes/shape-tools';
import './knife/knife-tool';
import './fill-angle/fill-angle-tool';
import './measure/measure-tool';
import './eyedropper/eyedropper-tool';
import './freehand/freehand-tool';
