// The features of the page, in the order they install. A feature's methods,
// fields, commands and start-up steps arrive with it (see feature.js).

import { defineFeatureMethods } from './feature.js';
import { feature as pendingFields } from './pending-fields.js';
import { feature as skins } from '../skins/feature.js';
import { feature as tools } from '../tools/feature.js';
import { feature as zoom } from './zoom-feature.js';

export const FEATURES = Object.freeze([pendingFields, skins, tools, zoom]);

for (const feature of FEATURES) defineFeatureMethods(feature);
