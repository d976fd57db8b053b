import { withTabRoom } from './tab-room';
import { register } from './registry';

export const actionTestMatrix = register({
  name: 'testMatrix',
  label: 'toolbar.testMatrix',
  perform: (context) => withTabRoom(context, () => context.openDialog({ kind: 'testMatrix' })),
});
