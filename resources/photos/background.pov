// Main window background: the camcorder on a light wooden table in front of
// a beige wall, seen from behind and to the right, its screen open to the left.
#version 3.7;

global_settings {
  assumed_gamma 1.0
  max_trace_level 8
  radiosity {
    pretrace_start 0.08 pretrace_end 0.01
    count 120 nearest_count 8 error_bound 0.6
    recursion_limit 1 low_error_factor 0.5
    gray_threshold 0 minimum_reuse 0.015 brightness 1
    adc_bailout 0.01
  }
}

#declare Screen_Open = 62;
#include "camcorder.inc"

#declare Wall_Z = 25;

camera {
  location <22.7, 12, -44.5>
  look_at <-2, 8.3, 0>
  angle 35
  right x * 4 / 3
  aperture 0.9
  blur_samples 24
  focal_point <0, 5, -4>
  confidence 0.9
  variance 1 / 256
}

// soft key light from the upper left, like a window
light_source {
  <-80, 120, -70>
  color rgb <1.0, 0.97, 0.92> * 1.15
  area_light <40, 0, 0>, <0, 0, 40>, 7, 7
  adaptive 1 jitter circular orient
  fade_distance 160 fade_power 1
}
// weak fill from the camera side, no shadow
light_source {
  <60, 40, -120>
  color rgb <0.9, 0.93, 1.0> * 0.25
  shadowless
}

// plain beige wall
plane {
  -z, -Wall_Z
  texture {
    pigment { rgb <0.74, 0.66, 0.53> }
    normal { granite 0.04 scale 2 }
    finish { ambient 0 diffuse 0.8 }
  }
}

// light wooden table top, the grain running left to right
#declare T_Table =
texture {
  pigment {
    wood
    turbulence <0.01, 0.04, 0.04> octaves 3
    color_map {
      [0.00 rgb <0.84, 0.68, 0.46>]
      [0.40 rgb <0.90, 0.76, 0.54>]
      [0.70 rgb <0.88, 0.72, 0.50>]
      [0.92 rgb <0.78, 0.60, 0.39>]
      [1.00 rgb <0.84, 0.68, 0.46>]
    }
    scale 1.1
    rotate y * 90
    translate <0, -14, 9>
  }
  finish {
    ambient 0 diffuse 0.75 specular 0.3 roughness 0.015
    reflection { 0.02, 0.1 fresnel }
  }
}
// fine streaks along the grain
texture {
  pigment {
    bozo
    color_map {
      [0.0 rgbt <0.62, 0.45, 0.26, 0.55>]
      [0.45 rgbt <1, 1, 1, 1>]
      [1.0 rgbt <1, 1, 1, 1>]
    }
    scale <12, 0.06, 0.06>
  }
}
box {
  <-400, -4, -200>, <400, 0, Wall_Z>
  texture { T_Table }
  interior { ior 1.5 }
}

// the room around the scene, so that the silver has something to reflect
box {
  <-500, -100, -400>, <500, 300, Wall_Z + 1>
  hollow
  texture {
    pigment { rgb <0.55, 0.53, 0.50> }
    finish { ambient 0 diffuse 0.7 }
  }
}

// a bright window behind the key light, seen only in reflections
box {
  <-160, 60, -160>, <-60, 200, -150>
  texture { pigment { rgb 1 } finish { ambient 0 diffuse 0 emission 2.2 } }
  no_image no_shadow
  rotate y * 20
}

object { Camcorder rotate y * -4 }
