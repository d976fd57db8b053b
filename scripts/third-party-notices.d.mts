// Types of the notices script, for the interface's test that checks them.
export interface Component {
  group: 'interface' | 'adapted' | 'host';
  name: string;
  version: string;
  licence: string;
  authors: string;
  source: string;
  text: string;
}
export const NOTICES_FILE: string;
export function interfacePackages(uiDir?: string): Component[];
export function hostPackages(program: string): Component[];
export function noticeHeading(component: Component): string;
export function missingNotices(components: Component[], notices: string): Component[];
export function noticesText(components: Component[]): string;
