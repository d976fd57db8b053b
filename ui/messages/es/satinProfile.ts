import type { messages as english } from '../en/satinProfile';
import type { Translation } from '../message-keys';

export const messages = {
  "satinProfile.title": "Perfil de ancho",
  "satinProfile.info": "Permite que la columna de satén cambie de ancho a lo largo de la línea. Arrastra los puntos del perfil o añade otros nuevos.",
  "satinProfile.hint": "Haz clic en el perfil para añadir un punto · arrastra los puntos para cambiar posición y ancho · Supr quita un punto",
  "satinProfile.position": "Posición (%)",
  "satinProfile.remove": "Quitar punto",
  "satinProfile.smooth": "Suavizar",
  "satinProfile.smoothHint": "Iguala el perfil en una transición suave.",
  "satinProfile.point": "Punto en {position} %, ancho {width} mm",
  "satinProfile.narrowWarning": "El satén de menos de 1,5 mm es difícil de bordar limpio. Haz una prueba antes.",
} satisfies Translation<typeof english>;
