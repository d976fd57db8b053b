// The preview's drawing code for the end-to-end tests: a module of its own in
// the build, which the tests import into the served page. Nothing of the
// interface loads it.
export { ThreadRenderer, webgl2Available, widthModel } from '../../preview/thread-renderer';
export { paintInstances, paintThreadRuns } from '../../preview/thread-paint';
export { runInstanceBuffers } from '../../preview/instance-buffers';
// The facade loads as its own chunk, as on the program's page.
export const loadCore = () => import('../../engine/core').then((facade) => facade.loadCore());
export { pictureSteps } from '../../canvas/picture-steps';
export { SlicedJob } from '../../canvas/picture-job';
