import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { ShellRoot } from './ShellRoot';
import './shell.css';

const container = document.getElementById('root');
if (!container) throw new Error('index.html has no element with id "root"');

createRoot(container).render(
  <StrictMode>
    <ShellRoot />
  </StrictMode>,
);
