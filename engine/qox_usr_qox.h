// The options record that the gateway owns and the engine reads and partly
// writes, together with the three callback types the engine calls.
#ifndef VORLIN_QOX_USR_QOX_H
#define VORLIN_QOX_USR_QOX_H

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif

struct USER_DEFINES;

// Cost function: returns the cost at x. The engine relies on the function
// leaving x unchanged; it may clear *cost_flag to declare the point invalid.
typedef double (*qox_cost_function)(double* x, double* parameter_lower_bound, double* parameter_upper_bound,
                                    double* cost_tangents, double* cost_curvature, long* parameter_dimension,
                                    int* parameter_int_real, int* cost_flag, int* exit_code,
                                    USER_DEFINES* USER_OPTIONS);

// Random generator: the next uniform deviate in [0, 1); advances *seed.
typedef double (*qox_random_generator)(long* seed);

// Acceptance hook: called with the candidate's cost, the bounds, the number
// of parameters and the options record; answers through User_Acceptance_Flag.
typedef void (*qox_acceptance_hook)(double cost, double* parameter_minimum, double* parameter_maximum,
                                    long* number_parameters, const void* OPTIONS);

// Field order and types are part of the contract with the gateway: keep them.
struct USER_DEFINES {
  long Limit_Acceptances;              // 1
  long Limit_Generated;                // 2
  int Limit_Invalid_Generated_States;  // 3
  double Accepted_To_Generated_Ratio;  // 4
  double Cost_Precision;               // 5
  int Maximum_Cost_Repeat;             // 6
  int Number_Cost_Samples;             // 7
  double Temperature_Ratio_Scale;      // 8
  double Cost_Parameter_Scale_Ratio;   // 9
  double Temperature_Anneal_Scale;     // 10
  int Include_Integer_Parameters;      // 11
  int User_Initial_Parameters;         // 12
  long Sequential_Parameters;          // 13
  double Initial_Parameter_Temperature;  // 14
  int Acceptance_Frequency_Modulus;    // 15
  int Generated_Frequency_Modulus;     // 16
  int Reanneal_Cost;                   // 17
  int Reanneal_Parameters;             // 18
  double Delta_X;                      // 19
  int User_Tangents;                   // 20
  int Curvature_0;                     // 21
  long N_Accepted;                     // 22
  long N_Generated;                    // 23
  int Locate_Cost;                     // 24
  int Immediate_Exit;                  // 25
  double* Best_Cost;                   // 26
  double* Best_Parameters;             // 27
  double* Last_Cost;                   // 28
  double* Last_Parameters;             // 29
  char* Qox_Out_File;                  // 30
  qox_acceptance_hook Acceptance_Test;  // 31
  int User_Acceptance_Flag;            // 32
  int Cost_Acceptance_Flag;            // 33
  double Cost_Temp_Curr;               // 34
  double Cost_Temp_Init;               // 35
  double Cost_Temp_Scale;              // 36
  double Prob_Bias;                    // 37
  long* Random_Seed;                   // 38
  int Qox_Recursive_Level;             // 39
};

#endif
