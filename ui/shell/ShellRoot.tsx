import { useEffect, useState } from 'react';
import { afterNextPaint } from './after-next-paint';
import { StartupScreen } from './StartupScreen';
import { WindowFrame } from './WindowFrame';

export function ShellRoot() {
  const [ready, setReady] = useState(false);

  // Nothing large is requested before the start-up screen has been painted;
  // the engine and its loader live in their own chunk for the same reason.
  useEffect(
    () =>
      afterNextPaint(() => {
        setReady(true);
        void startEngineCheck();
      }),
    [],
  );

  return ready ? <WindowFrame /> : <StartupScreen />;
}

async function startEngineCheck(): Promise<void> {
  const root = document.documentElement;
  try {
    const { checkEngine } = await import('./engine-check');
    await checkEngine(root);
  } catch (error) {
    // Only a failed chunk load gets here; checkEngine records its own failures.
    console.error('Tessaryn: engine check failed', error);
    root.dataset.engineError = error instanceof Error ? error.message : String(error);
    root.dataset.engine = 'failed';
  }
}
