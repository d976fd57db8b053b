import { translate } from '../messages/i18n';
import { withTabRoom } from './tab-room';
import { register } from './registry';

export const actionNew = register({
  name: 'new',
  label: 'toolbar.new',
  perform: (context) =>
    withTabRoom(context, () => {
      context.editor.getState().newTab();
      context.stitchFiles.getState().setActive(null);
      context.notify('ok', translate('project.newDone'));
    }),
});
