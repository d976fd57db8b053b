import { randomUuid } from '../host/page-helpers';
import { translate } from '../messages/i18n';
import { directionTestProject } from './direction-test';
import { storeSettings } from '../editor/store/editor-env';
import { withTabRoom } from './tab-room';
import { register } from './registry';

export const actionTestDonut = register({
  name: 'testDonut',
  label: 'toolbar.testDonut',
  perform: (context) =>
    withTabRoom(context, () => {
      const fresh = context.core.newProject({ defaultPalette: storeSettings.defaultPalette(), defaultHoop: storeSettings.defaultHoop() });
      context.editor.getState().openProjectInNewTab(directionTestProject(context.core, fresh, randomUuid));
      context.stitchFiles.getState().setActive(null);
      context.notify('ok', translate('testPattern.donutDone'));
    }),
});
