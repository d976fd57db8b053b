// The page's entry. Order matters: the language is picked before anything is
// drawn, and the theme is applied before the first render.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../messages/i18n';
import '../host/host-bridge';
import { installTouchScrollReset, startAppearanceSync } from '../host/appearance';
import { CrashBoundary } from './CrashBoundary';
import { startHostLanguageSync } from '../host/host-language';
import { blockPageMenu } from '../host/page-menu';
import { isTouchPrimary } from '../host/platform';
import { ShellRoot } from './ShellRoot';
import './theme.css';
import '../controls/controls.css';
import './app.css';

startHostLanguageSync();
startAppearanceSync();
blockPageMenu();
if (isTouchPrimary()) installTouchScrollReset();

const container = document.getElementById('root');
if (!container) throw new Error('index.html has no element with id "root"');

createRoot(container).render(
  <StrictMode>
    <CrashBoundary>
      <ShellRoot />
    </CrashBoundary>
  </StrictMode>,
);
