import type { ReactNode } from 'react';
import { DesignPanel } from '../panels/DesignPanel/DesignPanel';
import { PreviewPanel } from '../panels/PreviewPanel/PreviewPanel';
import { RehoopPanel } from '../panels/RehoopPanel/RehoopPanel';
import type { SidebarPanel } from './sidebar-layout';

/** The content of each sidebar panel that has one. */
export const PANEL_BODIES: Partial<Record<SidebarPanel, () => ReactNode>> = {
  design: () => <DesignPanel />,
  rehoop: () => <RehoopPanel />,
  preview: () => <PreviewPanel />,
  film: () => <PreviewPanel />,
};
