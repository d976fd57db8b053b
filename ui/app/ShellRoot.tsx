import { Suspense, lazy, useEffect, useState } from 'react';
import { afterNextPaint } from '../host/after-next-paint';
import { hostLanguageSynced } from '../host/host-language';
import { isHelpView } from '../host/page-helpers';
import { isTouchPrimary } from '../host/platform';
import { StartupScreen } from './StartupScreen';

// Both views load on demand, with their style sheets and the settings store,
// only after the translated start-up screen has been painted. A failed load
// is thrown while rendering and reaches the crash boundary.
const App = lazy(() => import('./App'));
const HelpView = lazy(() => import('../help/HelpView').then((module) => ({ default: module.HelpView })));

const helpView = isHelpView();

export function ShellRoot() {
  const [ready, setReady] = useState(false);

  useEffect(() => {
    let cancelled = false;
    const cancelPaint = afterNextPaint(() => {
      // The engine compiles while the editor's script loads; the editor waits for both.
      void import('../engine/core').then((core) => core.compileCoreModule()).catch(() => {});
      void hostLanguageSynced().then(() => {
        if (!cancelled) setReady(true);
      });
    });
    return () => {
      cancelled = true;
      cancelPaint();
    };
  }, []);

  if (!ready) return <StartupScreen />;
  return (
    <Suspense fallback={<StartupScreen />}>
      {helpView ? (
        <div className={isTouchPrimary() ? 'app-shell touch-primary' : 'app-shell'}>
          <HelpView />
        </div>
      ) : (
        <App />
      )}
    </Suspense>
  );
}
