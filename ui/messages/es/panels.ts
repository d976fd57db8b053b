import type { messages as english } from '../en/panels';
import type { Translation } from '../message-keys';

export const messages = {
  "settings.title": "Ajustes",
  "settings.hideStatusBar": "Ocultar la barra de estado",
  "about.menu": "Acerca de Tessaryn",
  "about.version": "Versión {version}",
  "tabs.limitReached": "Como máximo pueden estar abiertos {n} documentos a la vez. Cierra primero una pestaña.",
} satisfies Translation<typeof english>;
